#include "media/formatreaders.h"
#include "media/cachedfilestream.h"
#include "media/mpegcheck.h"

#include <QFile>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

namespace lyrio {

namespace {

QString text(const TagLib::String& string)
{
    return QString::fromStdString(string.to8Bit(true));
}

QByteArray bytes(const TagLib::ByteVector& vector)
{
    return QByteArray(vector.data(), qsizetype(vector.size()));
}

// The first field of the tags, in order, that is more than white space.
template <typename Field> std::optional<QString> firstOf(std::initializer_list<const TagLib::Tag*> tags, Field field)
{
    for (const TagLib::Tag* tag : tags) {
        if (!tag)
            continue;
        if (auto value = nonBlank(text((tag->*field)())))
            return value;
    }
    return std::nullopt;
}

std::optional<QByteArray> firstPicture(const TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return std::nullopt;
    const TagLib::ID3v2::FrameList& frames = tag->frameList("APIC");
    for (const TagLib::ID3v2::Frame* frame : frames) {
        if (const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame))
            return bytes(picture->picture());
    }
    return std::nullopt;
}

std::optional<QByteArray> firstPicture(const TagLib::MP4::Tag* tag)
{
    if (!tag || !tag->contains("covr"))
        return std::nullopt;
    const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
    if (covers.isEmpty())
        return std::nullopt;
    return bytes(covers.front().data());
}

// Facts common to every format; nothing unless TagLib found audio.
std::optional<TagFacts> audioFacts(const TagLib::File& file, std::initializer_list<const TagLib::Tag*> tags)
{
    const TagLib::AudioProperties* audio = file.audioProperties();
    if (!file.isValid() || !audio || audio->lengthInMilliseconds() <= 0 || audio->sampleRate() <= 0)
        return std::nullopt;
    TagFacts facts;
    facts.duration = audio->lengthInMilliseconds() / 1000.0;
    facts.title = firstOf(tags, &TagLib::Tag::title);
    facts.artist = firstOf(tags, &TagLib::Tag::artist);
    facts.album = firstOf(tags, &TagLib::Tag::album);
    return facts;
}

constexpr auto style = TagLib::AudioProperties::Average;

} // namespace

std::optional<TagFacts> readTagLibFacts(const QString& path, const QString& extension)
{
    CachedFileStream stream(QFile::encodeName(path));
    if (!stream.isOpen())
        return std::nullopt;
    std::optional<TagFacts> facts;
    if (extension == QLatin1String("mp3")) {
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), true, style);
        facts = audioFacts(file, { file.tag() });
        if (!facts || !mpegAudioIsPlayable(file))
            return std::nullopt;
        facts->art = firstPicture(file.ID3v2Tag());
    } else if (extension == QLatin1String("m4a")) {
        TagLib::MP4::File file(&stream, true, style);
        facts = audioFacts(file, { file.tag() });
        if (facts)
            facts->art = firstPicture(file.tag());
    } else if (extension == QLatin1String("wav") || extension == QLatin1String("wave")) {
        TagLib::RIFF::WAV::File file(&stream, true, style);
        // Title, artist and album may live in the ID3 chunk or only in the
        // RIFF INFO list.
        const TagLib::ID3v2::Tag* id3 = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
        facts = audioFacts(file, { id3, file.hasInfoTag() ? file.InfoTag() : nullptr });
        if (facts)
            facts->art = firstPicture(id3);
    } else if (extension == QLatin1String("aif") || extension == QLatin1String("aiff")
        || extension == QLatin1String("aifc")) {
        TagLib::RIFF::AIFF::File file(&stream, true, style);
        const TagLib::ID3v2::Tag* id3 = file.hasID3v2Tag() ? file.tag() : nullptr;
        facts = audioFacts(file, { id3 });
        if (facts)
            facts->art = firstPicture(id3);
    }
    return facts;
}

} // namespace lyrio
