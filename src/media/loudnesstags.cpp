/*
 * Reads ReplayGain, R128 and RVA2 loudness values from any file TagLib opens. readLoudnessTags
 * first takes the generic property map, with ReplayGain keys removed for Opus. It then reads MP4
 * freeform atoms, and for MPEG files an APE tag and ID3v2 RVA2 frames. Each takeFrom sets a field
 * only while it is still absent, so an earlier source wins. The text parsers accept a Unicode
 * minus, a decimal comma and a dB suffix, and turn away values outside the ranges kept here.
 */
#include "media/loudnesstags.h"

#include <QFile>

#include <taglib/apetag.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/relativevolumeframe.h>
#include <taglib/tpropertymap.h>

#include <cmath>

namespace lyrio {

namespace {

// Gains beyond these are damaged tags, not loudness.
constexpr double largestGain = 64.0;
// Peaks are linear, so 64 is about 36 dB over full scale.
constexpr double largestPeak = 64.0;
// R128 gains are relative to −23 LUFS, ReplayGain 2 ones to −18 LUFS.
constexpr double r128ToReplayGain = 5.0;

// Example: " −6,3 dB " loses the suffix, U+2212 becomes '-' and the comma '.', giving -6.3.
std::optional<double> number(QString text)
{
    text = text.trimmed();
    if (text.endsWith(QStringLiteral("db"), Qt::CaseInsensitive))
        text.chop(2);
    text = text.trimmed().replace(QChar(0x2212), QLatin1Char('-')).replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    bool valid = false;
    const double value = text.toDouble(&valid);
    // Text that is no number, and any result that is not finite, gives nothing.
    if (!valid || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString text(const TagLib::String& string)
{
    return QString::fromStdString(string.to8Bit(true));
}

// The values a tag's property map lists (keys upper-cased by TagLib).
void takeFrom(const TagLib::PropertyMap& properties, LoudnessTags& tags)
{
    // Only the first value of a key counts; an empty list counts as absent.
    const auto first = [&](const char* key) -> std::optional<QString> {
        const auto found = properties.find(key);
        if (found == properties.end() || found->second.isEmpty())
            return std::nullopt;
        return text(found->second.front());
    };
    // A set field is left alone, so ReplayGain keys outrank R128 ones. A text that fails to parse
    // leaves its field absent, for a later source to fill.
    const auto fill = [&](std::optional<double>& field, const char* key, auto parse) {
        if (!field)
            if (const auto value = first(key))
                field = parse(*value);
    };
    fill(tags.trackGain, "REPLAYGAIN_TRACK_GAIN", parseTagGain);
    fill(tags.trackPeak, "REPLAYGAIN_TRACK_PEAK", parseTagPeak);
    fill(tags.albumGain, "REPLAYGAIN_ALBUM_GAIN", parseTagGain);
    fill(tags.albumPeak, "REPLAYGAIN_ALBUM_PEAK", parseTagPeak);
    fill(tags.trackGain, "R128_TRACK_GAIN", parseR128Gain);
    fill(tags.albumGain, "R128_ALBUM_GAIN", parseR128Gain);
}

// TagLib 1.13 lists no freeform MP4 atom in the property map; their names
// vary in case between taggers.
void takeFrom(const TagLib::MP4::Tag& tag, LoudnessTags& tags)
{
    TagLib::PropertyMap properties;
    // Names match without regard to case and the rest is upper-cased:
    // "----:com.apple.iTunes:replaygain_track_gain" becomes REPLAYGAIN_TRACK_GAIN.
    const QString prefix = QStringLiteral("----:com.apple.iTunes:");
    for (const auto& [key, item] : tag.itemMap()) {
        const QString name = text(key);
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const TagLib::StringList values = item.toStringList();
        if (!values.isEmpty())
            properties.insert(TagLib::String(name.mid(prefix.size()).toUpper().toStdString()), values);
    }
    takeFrom(properties, tags);
}

// RVA2 frames identified "track" or "album" (any case): the master
// volume's adjustment, already in dB.
void takeFrom(const TagLib::ID3v2::Tag& tag, LoudnessTags& tags)
{
    // The first frame of each identification wins; frames with other identifications are skipped.
    for (const TagLib::ID3v2::Frame* frame : tag.frameList("RVA2")) {
        const auto* volume = dynamic_cast<const TagLib::ID3v2::RelativeVolumeFrame*>(frame);
        if (!volume)
            continue;
        const QString identification = text(volume->identification()).trimmed().toLower();
        const double gain = volume->volumeAdjustment(TagLib::ID3v2::RelativeVolumeFrame::MasterVolume);
        if (identification == QStringLiteral("track") && !tags.trackGain)
            tags.trackGain = gain;
        else if (identification == QStringLiteral("album") && !tags.albumGain)
            tags.albumGain = gain;
    }
}

} // namespace

std::optional<double> parseTagGain(const QString& text)
{
    const auto value = number(text);
    // Example: "+70 dB" is out of range and stays absent; "-6.3" passes.
    if (!value || std::abs(*value) > largestGain)
        return std::nullopt;
    return value;
}

std::optional<double> parseTagPeak(const QString& text)
{
    const auto value = number(text);
    // A peak of zero or below is refused, as is one above largestPeak.
    if (!value || *value <= 0 || *value > largestPeak)
        return std::nullopt;
    return value;
}

std::optional<double> parseR128Gain(const QString& text)
{
    bool valid = false;
    const int value = text.trimmed().toInt(&valid);
    // Only the signed 16-bit range is accepted.
    if (!valid || value < -32768 || value > 32767)
        return std::nullopt;
    // Example: -1280 is -5 dB relative to −23 LUFS; adding 5 gives 0 dB on the ReplayGain scale.
    return value / 256.0 + r128ToReplayGain;
}

LoudnessTags readLoudnessTags(const QString& path)
{
    LoudnessTags tags;
    try {
        const QByteArray name = QFile::encodeName(path);
        // false: audio properties are not read, only tags.
        const TagLib::FileRef reference(name.constData(), false);
        TagLib::File* file = reference.file();
        if (!file || !file->isValid())
            return tags;
        TagLib::PropertyMap properties = file->properties();
        // Opus states loudness in R128 gains only, relative to the output
        // gain the decoder has already applied; ReplayGain values in its
        // comments are to be ignored.
        if (dynamic_cast<TagLib::Ogg::Opus::File*>(file)) {
            for (const char* key :
                 {"REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_PEAK", "REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_ALBUM_PEAK"})
                properties.erase(key);
        }
        takeFrom(properties, tags);
        // The MP4 atoms come after the property map, so they fill only what it left absent.
        if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file); mp4 && mp4->tag())
            takeFrom(*mp4->tag(), tags);
        if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
            // With ID3v2 present, the property map shows only it.
            if (mpeg->hasAPETag())
                takeFrom(mpeg->APETag()->properties(), tags);
            if (mpeg->hasID3v2Tag())
                takeFrom(*mpeg->ID3v2Tag(), tags);
        }
    } catch (...) {
        // Any exception gives all fields absent, dropping values already filled.
        return {};
    }
    return tags;
}

} // namespace lyrio
