// lyrio-dev cd-import (TRACK... | DRIVE | IMAGE) --root DIR --settings FILE [--album A] [--artist B] [--encoding E]
//                    [--offset SAMPLES] [--musicbrainz URL] [--accuraterip URL]
// Restores the library saved in FILE, then imports the disc as the CD
// import dialog does. Disc tracks of a mounted disc (AIFF or WAV files) are
// taken as if chosen in its chooser (ordered by file name, numbered by their
// names' leading digits, titled by their file names). A drive (/dev/…) or a
// disc image (.cue, .toc, .nrg) is read as the sheet reads it: tracks from
// its table of contents, named by CD-Text, by the disc-ID lookup when
// --musicbrainz is given, test and copy with the read offset (default: the
// "cdReadOffset" setting), checked against the AccurateRip database at
// --accuraterip (default: the "accurateRipBaseAddress" setting), with a rip
// log. The album and artist typed as given, the encoding E (aiff, wav, m4a,
// mp3, or flac while the "addFlacAndOpus" setting in FILE is on; default:
// the "cdEncoding" setting in FILE). No cover is downloaded. Waits for the
// import to end.
// Prints {"library":[track…],"alert":text or null,"unavailableCount":n,"importRevision":n,
//         "discProgress":[{"completed":n,"total":n}…, null]} (every value discProgress took),
// and for a drive or image also "tracks":[{"number","step","verdict"}] and "ripLog" (a path or null).
#include "devjson.h"
#include "encodingargument.h"
#include "headlesssession.h"

#include "cdimport/discimport.h"
#include "cdimport/discsettings.h"
#include "cdimport/discsource.h"
#include "online/artworklibrary.h"
#include "online/catalog.h"
#include "online/catalogaddresses.h"
#include "platform/blockingwait.h"
#include "platform/openpanel.h"

#include <QEventLoop>
#include <QJsonArray>

namespace lyrio::dev {

namespace {

// The disc chooser, answered with the tracks from the command line.
class GivenTracks final : public OpenPanel {
public:
    explicit GivenTracks(QList<QUrl> tracks)
        : m_tracks(std::move(tracks))
    {
    }
    QList<QUrl> run(const OpenPanelRequest&) override { return m_tracks; }

private:
    QList<QUrl> m_tracks;
};

QJsonValue progressJson(const std::optional<DiscProgress>& progress)
{
    if (!progress)
        return QJsonValue();
    return QJsonObject { { QStringLiteral("completed"), progress->completed },
        { QStringLiteral("total"), progress->total } };
}

} // namespace

int cdImportCommand(Arguments& arguments)
{
    const QString album = QStringLiteral("--album");
    const QString artist = QStringLiteral("--artist");
    const QString encoding = QStringLiteral("--encoding");
    const QString offset = QStringLiteral("--offset");
    const QString musicBrainz = QStringLiteral("--musicbrainz");
    const QString accurateRip = QStringLiteral("--accuraterip");
    const SessionArguments parsed = parseSessionArguments(arguments, {}, true,
        QStringLiteral("cd-import TRACK... --root DIR --settings FILE [--album A] [--artist B] [--encoding E]"),
        { album, artist, encoding, offset, musicBrainz, accurateRip });
    if (parsed.paths.isEmpty())
        throw CommandError(QStringLiteral("cd-import needs at least one TRACK, a drive or an image"));
    std::optional<CDEncoding> chosenEncoding;
    if (parsed.options.contains(encoding))
        chosenEncoding = parseEncoding(parsed.options.value(encoding));

    HeadlessSession session(parsed);
    Player& player = session.player();
    player.restore();
    session.waitForImports();

    QJsonArray progress;
    QObject::connect(
        &player, &Player::discProgressChanged, [&] { progress.append(progressJson(player.discProgress())); });
    ArtworkLibrary artwork;
    GivenTracks chooser(parsed.paths);
    SettingsStore& settings = SettingsStore::standard();
    if (parsed.options.contains(offset))
        settings.setNumber(DiscSettings::readOffsetKey(), parsed.options.value(offset).toInt());
    if (parsed.options.contains(accurateRip))
        settings.setText(DiscSettings::accurateRipKey(), parsed.options.value(accurateRip));
    if (parsed.options.contains(musicBrainz))
        settings.setText(CatalogSettings::musicBrainzKey(), parsed.options.value(musicBrainz));
    Catalog::Options catalogOptions;
    catalogOptions.settings = &settings;
    Catalog catalog(catalogOptions);
    DiscImport dialog(player, artwork, chooser, settings);
    dialog.setCatalog(&catalog);
    dialog.setFetchCover(false);
    dialog.setAlbum(parsed.options.value(album));
    dialog.setArtist(parsed.options.value(artist));

    const QString first = parsed.paths.first().toLocalFile();
    const bool disc
        = parsed.paths.size() == 1 && (DiscSource::isImagePath(first) || first.startsWith(QLatin1String("/dev/")));
    if (disc)
        waitForTask(dialog.openDisc(first, parsed.options.contains(musicBrainz)));
    else
        dialog.chooseDisc();
    if (dialog.rows().isEmpty())
        throw CommandError(dialog.status());
    if (chosenEncoding) {
        if (!dialog.offeredEncodings().contains(*chosenEncoding))
            throw CommandError(QStringLiteral("flac needs the addFlacAndOpus setting"));
        dialog.setEncoding(*chosenEncoding);
    }
    if (disc) {
        QEventLoop loop;
        QObject::connect(&dialog.rip(), &DiscRipImport::finished, &loop, &QEventLoop::quit);
        dialog.submit();
        if (dialog.rip().running())
            loop.exec();
    } else {
        dialog.submit();
    }
    session.waitForImports();

    QJsonObject state = session.stateJson();
    state.insert(QStringLiteral("discProgress"), progress);
    if (disc) {
        QJsonArray tracks;
        for (const DiscTrackProgress& track : dialog.rip().progress())
            tracks.append(QJsonObject { { QStringLiteral("number"), track.number },
                { QStringLiteral("step"), stepText(track.step) }, { QStringLiteral("verdict"), track.verdictText() } });
        state.insert(QStringLiteral("tracks"), tracks);
        const QString log = dialog.rip().ripLogPath();
        state.insert(QStringLiteral("ripLog"), log.isEmpty() ? QJsonValue() : QJsonValue(log));
    }
    print(state);
    return 0;
}

} // namespace lyrio::dev
