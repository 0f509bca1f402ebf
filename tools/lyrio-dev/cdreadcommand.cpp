// lyrio-dev cd-read SOURCE [--offset SAMPLES] [--musicbrainz URL] [--accuraterip URL] [--settings FILE]
// Reads every audio track of SOURCE (a drive such as /dev/sr0, or a .cue,
// .toc or .nrg image) as the CD import does: test and copy through paranoia,
// the read offset applied, then checks the copies against the AccurateRip
// database (default: the "accurateRipBaseAddress" setting). With
// --musicbrainz, also asks the catalogue for the disc ID's releases.
// Prints {"toc":{"first","last","leadout","tracks":[{"number","start","pregap","audio"}]},
//         "ids":{"musicbrainz","cddb","accurateRip","ctdb"},
//         "tracks":[{"number","crc32Test","crc32Copy","error",
//                    "accurateRip":{"v1","v2","confidence","result"}}],
//         "ctdbCrc", ["releases":[…]]}
// hex values as 8 lower-case digits; "result" one of "accurate", "mismatch",
// "not in database", "unavailable".
#include "arguments.h"
#include "devjson.h"
#include "onlinecommands.h"

#include "cdimport/accurateripclient.h"
#include "cdimport/discrip.h"
#include "cdimport/discsettings.h"
#include "cdimport/discsource.h"
#include "online/catalog.h"
#include "online/catalogaddresses.h"
#include "platform/memorysettingsstore.h"
#include "platform/qsettingsstore.h"

#include <QJsonArray>
#include <QNetworkAccessManager>

#include <memory>

namespace lyrio::dev {

namespace {

// Converts a table of contents to JSON, listing tracks in the TOC's order. A track's "pregap" is
// null when the TOC gives none.
QJsonObject tocJson(const CDToc& toc)
{
    QJsonArray tracks;
    for (const CDTocTrack& track : toc.tracks)
        tracks.append(
            QJsonObject { { QStringLiteral("number"), track.number }, { QStringLiteral("start"), track.start },
                { QStringLiteral("pregap"), track.pregap ? QJsonValue(*track.pregap) : QJsonValue() },
                { QStringLiteral("audio"), track.audio } });
    return { { QStringLiteral("first"), toc.first }, { QStringLiteral("last"), toc.last },
        { QStringLiteral("leadout"), toc.leadout }, { QStringLiteral("tracks"), tracks } };
}

// Converts one ripped track to JSON. When there is no AccurateRip verdict, a default verdict fills
// in, so "accurateRip" is always present, with a null confidence if the default has none.
QJsonObject trackJson(const TrackRip& track)
{
    const AccurateRipVerdict verdict = track.accurateRip.value_or(AccurateRipVerdict {});
    return { { QStringLiteral("number"), track.number }, { QStringLiteral("crc32Test"), hex8(track.crcTest) },
        { QStringLiteral("crc32Copy"), hex8(track.crcCopy) },
        { QStringLiteral("error"), track.error ? QJsonValue(*track.error) : QJsonValue() },
        { QStringLiteral("accurateRip"),
            QJsonObject { { QStringLiteral("v1"), hex8(track.accurateRipV1) },
                { QStringLiteral("v2"), hex8(track.accurateRipV2) },
                { QStringLiteral("confidence"), verdict.confidence ? QJsonValue(*verdict.confidence) : QJsonValue() },
                { QStringLiteral("result"), storedText(verdict.result) } } } };
}

} // namespace

int cdReadCommand(Arguments& arguments)
{
    QString source;
    QString settingsFile;
    std::optional<int> offset;
    std::optional<QString> musicBrainz;
    std::optional<QString> accurateRip;
    while (!arguments.atEnd()) {
        const QString argument = arguments.next();
        // The value must be a whole number. "--offset 6" and "--offset -6" parse; "--offset six"
        // is an error, not a silent 0.
        if (argument == QLatin1String("--offset")) {
            bool ok = false;
            offset = arguments.value(argument).toInt(&ok);
            if (!ok)
                throw CommandError(QStringLiteral("--offset takes a whole number of samples"));
        } else if (argument == QLatin1String("--musicbrainz")) {
            musicBrainz = arguments.value(argument);
        } else if (argument == QLatin1String("--accuraterip")) {
            accurateRip = arguments.value(argument);
        } else if (argument == QLatin1String("--settings")) {
            settingsFile = arguments.value(argument);
        } else if (argument.startsWith(QLatin1String("--")) || !source.isEmpty()) {
            throw CommandError(QStringLiteral("usage: cd-read SOURCE [--offset SAMPLES] [--musicbrainz URL] "
                                              "[--accuraterip URL] [--settings FILE]"));
        } else {
            source = argument;
        }
    }
    if (source.isEmpty())
        throw CommandError(QStringLiteral("cd-read needs a SOURCE: a drive or a disc image"));
    std::unique_ptr<QSettingsStore> fileStore;
    if (!settingsFile.isEmpty())
        fileStore = std::make_unique<QSettingsStore>(settingsFile);
    // The reference points into fileStore when FILE was given. fileStore lives until the function
    // returns, so the reference can be used again for the catalog settings below.
    const SettingsStore& stored = fileStore ? *fileStore : SettingsStore::standard();
    const DiscSettings discSettings = DiscSettings::read(stored);

    // Declared outside the try so the rip outlives it. Any DiscError thrown in the block becomes a
    // CommandError carrying its description.
    DiscRip disc;
    try {
        DiscSource disc0(source);
        RipSettings settings;
        // --offset wins over the stored "cdReadOffset"-style disc setting. For example, a stored
        // value of 6 with --offset 0 reads with 0.
        settings.offset = offset.value_or(discSettings.readOffset);
        disc = ripDisc(disc0, settings, {}, {}, {});
    } catch (const DiscError& error) {
        throw CommandError(error.description());
    }

    // The manager must outlive the AccurateRip request; waitForTask blocks until the task ends,
    // and the manager stays in scope throughout.
    QNetworkAccessManager manager;
    const CatalogSettings catalogSettings = CatalogSettings::read(stored);
    // The AccurateRip address comes from --accuraterip, or else the stored disc setting. The
    // request is identified by the user agent built from the stored catalog settings.
    verify(disc,
        waitForTask(fetchAccurateRip(
            manager, accurateRip.value_or(discSettings.accurateRip), disc.ids, catalogSettings.userAgent())));

    QJsonArray tracks;
    for (const TrackRip& track : disc.tracks)
        tracks.append(trackJson(track));
    // Hex values are printed as 8 lower-case digits. "ctdbCrc" is null when the rip produced none.
    QJsonObject result { { QStringLiteral("toc"), tocJson(disc.toc) },
        { QStringLiteral("ids"),
            QJsonObject { { QStringLiteral("musicbrainz"), disc.ids.musicBrainz },
                { QStringLiteral("cddb"), hex8(disc.ids.cddb) },
                { QStringLiteral("accurateRip"), disc.ids.accurateRip() },
                { QStringLiteral("ctdb"), disc.ids.ctdb } } },
        { QStringLiteral("tracks"), tracks },
        { QStringLiteral("ctdbCrc"), disc.ctdbCrc ? QJsonValue(hex8(*disc.ctdbCrc)) : QJsonValue() } };
    // The release lookup runs only with --musicbrainz. Its store holds just that address and the
    // stored contact.
    if (musicBrainz) {
        MemorySettingsStore settings;
        settings.setText(CatalogSettings::musicBrainzKey(), *musicBrainz);
        settings.setText(CatalogSettings::contactKey(), catalogSettings.contact);
        Catalog::Options options;
        options.settings = &settings;
        Catalog catalog(options);
        QJsonArray releases;
        // Releases are printed in the order the catalog returned them.
        for (const CatalogRelease& release : runOnline(catalog.releasesForDisc(disc.ids.musicBrainz)))
            releases.append(releaseJson(release));
        result.insert(QStringLiteral("releases"), releases);
    }
    print(result);
    return 0;
}

} // namespace lyrio::dev
