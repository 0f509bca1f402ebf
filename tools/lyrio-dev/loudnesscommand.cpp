// lyrio-dev loudness FILE...
// Measures each file as the background analysis does and the files together
// as one album (loudness pooled from their blocks), and prints
//   {"files":[{"path","integrated","truePeak","samplePeak","blocks","tags"}],
//    "album":{"integrated","truePeak","samplePeak"}}
// Loudness in LUFS, peaks in dBFS (true peak in dBTP), null for silence;
// "tags" holds the loudness tags found ("trackGain", "trackPeak",
// "albumGain", "albumPeak": gains in dB on the ReplayGain scale, peaks
// linear). A file that cannot be decoded has {"path","error"}.
#include "arguments.h"
#include "devjson.h"

#include "loudness/loudnessanalysis.h"
#include "loudness/loudnessstore.h"
#include "loudness/loudnessvalues.h"
#include "platform/cancellation.h"
#include "platform/fileerror.h"

#include <QDir>
#include <QJsonArray>

#include <cmath>

namespace lyrio::dev {

namespace {

QJsonValue rounded(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return QJsonValue::Null;
    return std::round(*value * 1000.0) / 1000.0;
}

QJsonValue decibels(std::optional<double> linear)
{
    return linear && *linear > 0 ? rounded(20.0 * std::log10(*linear)) : QJsonValue(QJsonValue::Null);
}

QJsonObject tagsJson(const LoudnessTags& tags)
{
    QJsonObject json;
    const auto add = [&](const char* key, const std::optional<double>& value) {
        if (value)
            json.insert(QLatin1String(key), rounded(value));
    };
    add("trackGain", tags.trackGain);
    add("trackPeak", tags.trackPeak);
    add("albumGain", tags.albumGain);
    add("albumPeak", tags.albumPeak);
    return json;
}

} // namespace

int loudnessCommand(Arguments& arguments)
{
    QStringList files;
    while (!arguments.atEnd()) {
        const QString argument = arguments.next();
        if (argument.startsWith(QLatin1String("--")))
            throw CommandError(QStringLiteral("unknown option ") + argument);
        files.append(QDir::current().absoluteFilePath(argument));
    }
    if (files.isEmpty())
        throw CommandError(QStringLiteral("loudness needs at least one FILE"));

    QJsonArray results;
    std::vector<LoudnessEntry> measured;
    const CancellationToken never;
    for (const QString& path : files) {
        LoudnessEntry entry;
        entry.tags = readLoudnessTags(path);
        try {
            entry.measurement = analyseLoudness(path, AnalysisDepth::full, never);
        } catch (const FileError& error) {
            results.append(
                QJsonObject { { QStringLiteral("path"), path }, { QStringLiteral("error"), error.description() } });
            continue;
        }
        const LoudnessMeasurement& m = *entry.measurement;
        results.append(QJsonObject { { QStringLiteral("path"), path },
            { QStringLiteral("integrated"), rounded(m.integrated) },
            { QStringLiteral("truePeak"), decibels(m.truePeak) },
            { QStringLiteral("samplePeak"), decibels(m.samplePeak) },
            { QStringLiteral("blocks"), qint64(m.blocks.size()) }, { QStringLiteral("tags"), tagsJson(entry.tags) } });
        measured.push_back(std::move(entry));
    }
    std::vector<const LoudnessEntry*> members;
    for (const LoudnessEntry& entry : measured)
        members.push_back(&entry);
    QJsonValue album = QJsonValue::Null;
    if (const auto values = analysedAlbumValues(members))
        album = QJsonObject { { QStringLiteral("integrated"), rounded(referenceLoudness - values->gain) },
            { QStringLiteral("truePeak"), decibels(values->truePeak) },
            { QStringLiteral("samplePeak"), decibels(values->samplePeak) } };
    print(QJsonObject { { QStringLiteral("files"), results }, { QStringLiteral("album"), album } });
    return 0;
}

} // namespace lyrio::dev
