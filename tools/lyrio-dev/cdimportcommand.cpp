// lyrio-dev cd-import TRACK... --root DIR --settings FILE [--album A] [--artist B] [--encoding E]
// Restores the library saved in FILE, then imports the disc tracks given as
// the CD import dialog hands them over: as if the tracks had been chosen in
// its chooser (ordered by file name, numbered by their names' leading
// digits, titled by their file names), with the album and artist typed as
// given and the encoding E (aiff, wav, m4a or mp3; default: the "cdEncoding"
// setting in FILE). No cover is downloaded. Waits for the run to end.
// Prints {"library":[track…],"alert":text or null,"unavailableCount":n,"importRevision":n,
//         "discProgress":[{"completed":n,"total":n}…, null]} (every value discProgress took).
#include "devjson.h"
#include "encodingargument.h"
#include "headlesssession.h"

#include "cdimport/discimport.h"
#include "online/artworklibrary.h"
#include "platform/openpanel.h"

#include <QJsonArray>

namespace lyrio::dev {

namespace {

// The disc chooser, answered with the tracks from the command line.
class GivenTracks final : public OpenPanel {
public:
    explicit GivenTracks(QList<QUrl> tracks) : m_tracks(std::move(tracks)) {}
    QList<QUrl> run(const OpenPanelRequest&) override { return m_tracks; }

private:
    QList<QUrl> m_tracks;
};

QJsonValue progressJson(const std::optional<DiscProgress>& progress)
{
    if (!progress)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("completed"), progress->completed}, {QStringLiteral("total"), progress->total}};
}

} // namespace

int cdImportCommand(Arguments& arguments)
{
    const QString album = QStringLiteral("--album");
    const QString artist = QStringLiteral("--artist");
    const QString encoding = QStringLiteral("--encoding");
    const SessionArguments parsed = parseSessionArguments(arguments, {}, true,
        QStringLiteral("cd-import TRACK... --root DIR --settings FILE [--album A] [--artist B] [--encoding E]"),
        {album, artist, encoding});
    if (parsed.paths.isEmpty())
        throw CommandError(QStringLiteral("cd-import needs at least one TRACK"));
    std::optional<CDEncoding> chosenEncoding;
    if (parsed.options.contains(encoding))
        chosenEncoding = parseEncoding(parsed.options.value(encoding));

    HeadlessSession session(parsed);
    Player& player = session.player();
    player.restore();
    session.waitForImports();

    QJsonArray progress;
    QObject::connect(&player, &Player::discProgressChanged,
                     [&] { progress.append(progressJson(player.discProgress())); });
    ArtworkLibrary artwork;
    GivenTracks chooser(parsed.paths);
    DiscImport dialog(player, artwork, chooser);
    dialog.setFetchCover(false);
    dialog.chooseDisc();
    if (dialog.rows().isEmpty())
        throw CommandError(dialog.status());
    dialog.setAlbum(parsed.options.value(album));
    dialog.setArtist(parsed.options.value(artist));
    if (chosenEncoding)
        dialog.setEncoding(*chosenEncoding);
    dialog.submit();
    session.waitForImports();

    QJsonObject state = session.stateJson();
    state.insert(QStringLiteral("discProgress"), progress);
    print(state);
    return 0;
}

} // namespace lyrio::dev
