// lyrio-dev catalog search ALBUM ARTIST [TRACK]
// lyrio-dev catalog release ID
// lyrio-dev catalog cover ID OUTFILE
//   options: --settings FILE (INI; default: the user's settings),
//            --musicbrainz URL, --coverartarchive URL, --contact TEXT
// Prints {"releases":[release…]}, a release {"id","title","media":[{"tracks":[{"title"}]}]}
// ("media" and "tracks" left out when absent), or {"path","bytes"} for a cover.
#include "arguments.h"
#include "devjson.h"
#include "onlinecommands.h"

#include "online/catalog.h"
#include "online/catalogaddresses.h"
#include "platform/atomicwrite.h"
#include "platform/memorysettingsstore.h"
#include "platform/qsettingsstore.h"

#include <QJsonArray>

#include <memory>

namespace lyrio::dev {

// Builds the JSON form of one catalog release. Media and tracks keep the order the release holds
// them in. "media" is added only when release.media is set. A medium without tracks is still
// appended as an empty object, so the media array keeps one entry per medium.
QJsonObject releaseJson(const CatalogRelease& release)
{
    QJsonObject object { { QStringLiteral("id"), release.id }, { QStringLiteral("title"), release.title } };
    if (release.media) {
        QJsonArray media;
        for (const CatalogMedium& medium : *release.media) {
            QJsonObject mediumObject;
            // Without tracks the medium prints as {}; leaving the whole medium out would shift the
            // positions of the media that follow it.
            if (medium.tracks) {
                QJsonArray tracks;
                for (const CatalogRecording& track : *medium.tracks)
                    tracks.append(QJsonObject { { QStringLiteral("title"), track.title } });
                mediumObject.insert(QStringLiteral("tracks"), tracks);
            }
            media.append(mediumObject);
        }
        object.insert(QStringLiteral("media"), media);
    }
    return object;
}

// Collects options and positionals in one pass, so options may come before, between or after the
// action words. It then builds a Catalog from the stored settings, with any command-line values
// laid over them, and runs one action.
int catalogCommand(Arguments& arguments)
{
    QStringList positionals;
    QString settingsFile;
    std::optional<QString> musicBrainz;
    std::optional<QString> coverArtArchive;
    std::optional<QString> contact;
    // Any word starting with "--" that is not one of the four options is rejected; every other
    // word is a positional, the first of which is the action.
    while (!arguments.atEnd()) {
        const QString argument = arguments.next();
        if (argument == QLatin1String("--settings"))
            settingsFile = arguments.value(argument);
        else if (argument == QLatin1String("--musicbrainz"))
            musicBrainz = arguments.value(argument);
        else if (argument == QLatin1String("--coverartarchive"))
            coverArtArchive = arguments.value(argument);
        else if (argument == QLatin1String("--contact"))
            contact = arguments.value(argument);
        else if (argument.startsWith(QLatin1String("--")))
            throw CommandError(QStringLiteral("unknown option ") + argument);
        else
            positionals.append(argument);
    }

    // Read from FILE when --settings names one; otherwise the user's standard settings are read.
    std::unique_ptr<QSettingsStore> fileStore;
    if (!settingsFile.isEmpty())
        fileStore = std::make_unique<QSettingsStore>(settingsFile);
    const CatalogSettings stored = CatalogSettings::read(fileStore ? *fileStore : SettingsStore::standard());
    // A separate store holds the merged values, so the overrides reach the catalog without this
    // command writing them to FILE or to the user's settings.
    MemorySettingsStore settings;
    // Each key is chosen on its own. For example, with only --contact given, the contact comes
    // from the command line and both addresses come from the stored settings.
    settings.setText(CatalogSettings::musicBrainzKey(), musicBrainz.value_or(stored.musicBrainz));
    settings.setText(CatalogSettings::coverArtArchiveKey(), coverArtArchive.value_or(stored.coverArtArchive));
    settings.setText(CatalogSettings::contactKey(), contact.value_or(stored.contact));
    Catalog::Options options;
    // The catalog keeps a pointer to settings. Settings is declared before catalog, so it is
    // destroyed after it.
    options.settings = &settings;
    Catalog catalog(options);

    // With no positionals this is an empty string, which matches no action and ends in the usage
    // error.
    const QString action = positionals.value(0);
    // For example, search "Abbey Road" "The Beatles" has 3 positionals and no track; adding
    // "Something" makes 4 and sets the track.
    if (action == QLatin1String("search") && (positionals.size() == 3 || positionals.size() == 4)) {
        const std::optional<QString> track
            = positionals.size() == 4 ? std::optional<QString>(positionals.at(3)) : std::nullopt;
        QJsonArray releases;
        for (const CatalogRelease& release : runOnline(catalog.releases(positionals.at(1), positionals.at(2), track)))
            releases.append(releaseJson(release));
        print(QJsonObject { { QStringLiteral("releases"), releases } });
        return 0;
    }
    if (action == QLatin1String("release") && positionals.size() == 2) {
        print(releaseJson(runOnline(catalog.release(positionals.at(1)))));
        return 0;
    }
    // The cover bytes go to OUTFILE through writeAtomically. A non-empty return is its failure
    // message.
    if (action == QLatin1String("cover") && positionals.size() == 3) {
        const QByteArray bytes = runOnline(catalog.cover(positionals.at(1)));
        const QString failure = writeAtomically(positionals.at(2), bytes);
        if (!failure.isEmpty())
            throw CommandError(failure);
        print(QJsonObject { { QStringLiteral("path"), positionals.at(2) }, { QStringLiteral("bytes"), bytes.size() } });
        return 0;
    }
    // Reached for an unknown action or a known action with the wrong number of words.
    throw CommandError(
        QStringLiteral("usage: catalog search ALBUM ARTIST [TRACK] | release ID | cover ID OUTFILE "
                       "[--settings FILE] [--musicbrainz URL] [--coverartarchive URL] [--contact TEXT]"));
}

} // namespace lyrio::dev
