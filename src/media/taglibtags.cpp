#include "media/formatreaders.h"

#include "media/audioprobe.h"
#include "media/cachedfilestream.h"
#include "media/mp4check.h"
#include "media/mpegcheck.h"

#include <QFile>
#include <QStringList>

#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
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

// One of the three text fields, with the ID3v2 frame that holds it.
struct Field {
    TagLib::String (TagLib::Tag::*read)() const;
    const char* frameId;
};
constexpr Field titleField { &TagLib::Tag::title, "TIT2" };
constexpr Field artistField { &TagLib::Tag::artist, "TPE1" };
constexpr Field albumField { &TagLib::Tag::album, "TALB" };

// ID3v2.4 separates the values of a text frame with a null character, and
// TagLib joins them with a space, running one name into the next; they are
// joined as the other formats' lists of values are.
QString fieldText(const TagLib::Tag& tag, const Field& field)
{
    const auto* id3 = dynamic_cast<const TagLib::ID3v2::Tag*>(&tag);
    if (!id3)
        return text((tag.*field.read)());
    const TagLib::ID3v2::FrameList& frames = id3->frameList(field.frameId);
    if (frames.isEmpty())
        return {};
    const auto* frame = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames.front());
    if (!frame)
        return text(frames.front()->toString());
    QStringList values;
    for (const TagLib::String& value : frame->fieldList()) {
        if (!value.isEmpty())
            values.append(text(value));
    }
    return values.join(QStringLiteral(", "));
}

// The first field of the tags, in order, that is more than white space.
std::optional<QString> firstOf(std::initializer_list<const TagLib::Tag*> tags, const Field& field)
{
    for (const TagLib::Tag* tag : tags) {
        if (!tag)
            continue;
        if (auto value = nonBlank(fieldText(*tag, field)))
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

// TagLib 1 has each format's properties() hide the base one, which only
// knows the fields every format shares: the call goes to the format's own.
TagLib::PropertyMap propertiesOf(const TagLib::Tag& tag)
{
    if (const auto* id3v2 = dynamic_cast<const TagLib::ID3v2::Tag*>(&tag))
        return id3v2->properties();
    if (const auto* mp4 = dynamic_cast<const TagLib::MP4::Tag*>(&tag))
        return mp4->properties();
    if (const auto* ape = dynamic_cast<const TagLib::APE::Tag*>(&tag))
        return ape->properties();
    if (const auto* info = dynamic_cast<const TagLib::RIFF::Info::Tag*>(&tag))
        return info->properties();
    if (const auto* id3v1 = dynamic_cast<const TagLib::ID3v1::Tag*>(&tag))
        return id3v1->properties();
    return tag.properties();
}

// The tags' properties in their generic names, which every format maps its
// own fields to (ID3v2 TPE2, MP4 aART and RIFF INFO alike), first tag first.
class Properties {
public:
    explicit Properties(std::initializer_list<const TagLib::Tag*> tags)
    {
        for (const TagLib::Tag* tag : tags) {
            if (tag)
                m_maps.push_back(propertiesOf(*tag));
        }
    }

    // The values of the first tag that has the property with more than
    // white space, joined as a multi-valued frame's are.
    [[nodiscard]] std::optional<QString> first(const char* key) const
    {
        for (const TagLib::PropertyMap& map : m_maps) {
            const auto found = map.find(key);
            if (found == map.end())
                continue;
            QStringList values;
            for (const TagLib::String& value : found->second) {
                if (nonBlank(text(value)))
                    values.append(text(value));
            }
            if (!values.isEmpty())
                return values.join(QStringLiteral(", "));
        }
        return std::nullopt;
    }

private:
    std::vector<TagLib::PropertyMap> m_maps;
};

AlbumFacts albumFacts(std::initializer_list<const TagLib::Tag*> tags)
{
    const Properties properties(tags);
    AlbumFacts facts;
    facts.albumArtist = properties.first("ALBUMARTIST");
    const auto number = [&properties](const char* key, std::optional<int> (*parse)(const QString&)) {
        const std::optional<QString> value = properties.first(key);
        return value ? parse(*value) : std::nullopt;
    };
    facts.disc = number("DISCNUMBER", leadingNumber);
    facts.number = number("TRACKNUMBER", leadingNumber);
    facts.year = number("DATE", leadingYear);
    facts.compilation = flagIsSet(properties.first("COMPILATION").value_or(QString()));
    return facts;
}

TagFacts textFacts(std::initializer_list<const TagLib::Tag*> tags)
{
    TagFacts facts;
    facts.title = firstOf(tags, titleField);
    facts.artist = firstOf(tags, artistField);
    facts.album = firstOf(tags, albumField);
    facts.albumFacts = albumFacts(tags);
    return facts;
}

// The duration TagLib found, when it found audio.
std::optional<double> tagLibSeconds(const TagLib::File& file)
{
    const TagLib::AudioProperties* audio = file.audioProperties();
    if (!audio || audio->lengthInMilliseconds() <= 0 || audio->sampleRate() <= 0)
        return std::nullopt;
    return audio->lengthInMilliseconds() / 1000.0;
}

// Whether a WAV file is in the 64-bit layout (RF64, or BW64 alike), whose
// sizes live in a "ds64" chunk TagLib does not read, and holds all the bytes
// that chunk declares.
bool isWholeRf64(TagLib::File& file)
{
    constexpr unsigned int riffSizeOffset = 20;
    file.seek(0);
    const TagLib::ByteVector head = file.readBlock(riffSizeOffset + 8);
    if (head.size() < riffSizeOffset + 8 || !(head.startsWith("RF64") || head.startsWith("BW64"))
        || head.mid(8, 8) != "WAVEds64")
        return false;
    const long long riffSize = head.toLongLong(riffSizeOffset, false);
    return riffSize > 0 && riffSize <= file.length() - 8;
}

// The duration of a container that is not MP3, with its tags. TagLib knows
// the container but not every codec in it (an MP4 holding AC-3, FLAC or
// Opus) nor every variant of it (RF64 WAV): where `measurable` says it is
// one of those, the player's decoder measures it, and its metadata fills the
// fields TagLib found none for. Only then, as it costs more. A file cut
// short, which TagLib finds no audio in either, is not measurable.
std::optional<TagFacts> containerFacts(
    const TagLib::File& file, const QString& path, std::initializer_list<const TagLib::Tag*> tags, bool measurable)
{
    TagFacts facts = textFacts(tags);
    if (const auto seconds = tagLibSeconds(file)) {
        facts.duration = *seconds;
        return facts;
    }
    if (!measurable)
        return std::nullopt;
    std::optional<TagFacts> probed = probeAudio(path);
    if (!probed)
        return std::nullopt;
    facts.duration = probed->duration;
    facts.title = facts.title ? facts.title : probed->title;
    facts.artist = facts.artist ? facts.artist : probed->artist;
    facts.album = facts.album ? facts.album : probed->album;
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
        const std::optional<double> seconds = file.isValid() ? playableMpegSeconds(file) : std::nullopt;
        if (!seconds)
            return std::nullopt;
        const TagLib::Tag* id3v2 = file.ID3v2Tag();
        const TagLib::Tag* ape = file.APETag();
        const TagLib::Tag* id3v1 = file.ID3v1Tag();
        facts = textFacts({ id3v2, ape, id3v1 });
        facts->duration = *seconds;
        facts->art = firstPicture(file.ID3v2Tag());
    } else if (extension == QLatin1String("m4a")) {
        TagLib::MP4::File file(&stream, true, style);
        if (!file.isValid() || !mp4SamplesArePresent(file))
            return std::nullopt;
        // Its sample tables are checked whole: a file cut short fails there.
        facts = containerFacts(file, path, { file.tag() }, true);
        if (facts)
            facts->art = firstPicture(file.tag());
    } else if (extension == QLatin1String("wav") || extension == QLatin1String("wave")) {
        TagLib::RIFF::WAV::File file(&stream, true, style);
        // Title, artist and album may live in the ID3 chunk or only in the
        // RIFF INFO list.
        const TagLib::ID3v2::Tag* id3 = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
        if (file.isValid())
            facts
                = containerFacts(file, path, { id3, file.hasInfoTag() ? file.InfoTag() : nullptr }, isWholeRf64(file));
        if (facts)
            facts->art = firstPicture(id3);
    } else if (extension == QLatin1String("aif") || extension == QLatin1String("aiff")
        || extension == QLatin1String("aifc")) {
        TagLib::RIFF::AIFF::File file(&stream, true, style);
        const TagLib::ID3v2::Tag* id3 = file.hasID3v2Tag() ? file.tag() : nullptr;
        if (file.isValid())
            facts = containerFacts(file, path, { id3 }, false);
        if (facts)
            facts->art = firstPicture(id3);
    }
    return facts;
}

} // namespace lyrio
