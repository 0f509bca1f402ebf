/*
 * Writes a track's text fields and cover into an audio file with TagLib, picking the format from
 * the lower-cased extension. properties builds one property map that every format shares. Each
 * branch opens the file without its audio properties, applies the map to that format's tag,
 * replaces the cover and saves. writeTags returns an empty string on success, and otherwise a
 * message naming the file, also for an extension it does not handle.
 */
#include "media/tagwriter.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <memory>

namespace lyrio {

namespace {

TagLib::String text(const QString& value)
{
    return TagLib::String(value.toStdString(), TagLib::String::UTF8);
}

TagLib::String numberOf(int number, int count)
{
    // Track 3 of 12 gives "3/12"; a count of 0 or less gives just "3".
    return text(count > 0 ? QStringLiteral("%1/%2").arg(number).arg(count) : QString::number(number));
}

// The text fields through TagLib's format-independent names, which each
// format maps onto its own frames, atoms or comments.
TagLib::PropertyMap properties(const TrackTags& tags)
{
    TagLib::PropertyMap map;
    const auto put = [&](const char* key, const QString& value) {
        // An empty field puts no key into the map.
        if (!value.isEmpty())
            map.replace(key, TagLib::StringList(text(value)));
    };
    put("TITLE", tags.title);
    put("ARTIST", tags.artist);
    put("ALBUM", tags.album);
    put("ALBUMARTIST", tags.albumArtist);
    // Track, disc and year numbers of 0 or less put no key either.
    if (tags.track > 0)
        map.replace("TRACKNUMBER", TagLib::StringList(numberOf(tags.track, tags.trackCount)));
    if (tags.disc > 0)
        map.replace("DISCNUMBER", TagLib::StringList(numberOf(tags.disc, tags.discCount)));
    if (tags.year > 0)
        map.replace("DATE", TagLib::StringList(text(QString::number(tags.year))));
    return map;
}

bool isPng(const QByteArray& image)
{
    // Only the PNG signature is tested; any other image is labelled JPEG.
    return image.startsWith("\x89PNG");
}

TagLib::ByteVector bytes(const QByteArray& data)
{
    return TagLib::ByteVector(data.constData(), uint(data.size()));
}

void putCover(TagLib::ID3v2::Tag& tag, const QByteArray& cover)
{
    // Existing pictures are removed first, so the tag ends with at most one, and an empty cover
    // leaves none.
    tag.removeFrames("APIC");
    if (cover.isEmpty())
        return;
    auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    frame->setMimeType(isPng(cover) ? "image/png" : "image/jpeg");
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setPicture(bytes(cover));
    // addFrame hands the frame to the tag, so the unique_ptr releases it instead of deleting it.
    tag.addFrame(frame.release());
}

QString failure(const QString& path)
{
    return QStringLiteral("The tags of “") + QFileInfo(path).fileName() + QStringLiteral("” couldn’t be written.");
}

} // namespace

QString writeTags(const QString& path, const TrackTags& tags)
{
    const QByteArray native = QFile::encodeName(path);
    const QString extension = QFileInfo(path).suffix().toLower();
    const TagLib::PropertyMap map = properties(tags);
    if (extension == QLatin1String("mp3")) {
        TagLib::MPEG::File file(native.constData(), false);
        if (!file.isValid())
            return failure(path);
        // Passing true creates an ID3v2 tag when the file has none, so the next line always finds
        // a tag to put the cover in.
        file.ID3v2Tag(true)->setProperties(map);
        putCover(*file.ID3v2Tag(), tags.cover);
        // Only the ID3v2 tag is written, as version 2.4; StripNone leaves the file's other tags in
        // place.
        return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4) ? QString()
                                                                                                : failure(path);
    }
    if (extension == QLatin1String("aiff") || extension == QLatin1String("aif") || extension == QLatin1String("aifc")) {
        TagLib::RIFF::AIFF::File file(native.constData(), false);
        if (!file.isValid())
            return failure(path);
        file.tag()->setProperties(map);
        putCover(*file.tag(), tags.cover);
        return file.save() ? QString() : failure(path);
    }
    if (extension == QLatin1String("wav") || extension == QLatin1String("wave")) {
        TagLib::RIFF::WAV::File file(native.constData(), false);
        if (!file.isValid())
            return failure(path);
        file.setProperties(map); // ID3v2 and RIFF INFO alike
        putCover(*file.ID3v2Tag(), tags.cover);
        // AllTags writes the ID3v2 chunk and the RIFF INFO list, both filled from the same map.
        return file.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v4) ? QString()
                                                                                                       : failure(path);
    }
    if (extension == QLatin1String("m4a")) {
        TagLib::MP4::File file(native.constData(), false);
        if (!file.isValid())
            return failure(path);
        file.tag()->setProperties(map);
        // Here an empty cover leaves any existing covr item untouched, while the other formats
        // remove it.
        if (!tags.cover.isEmpty())
            file.tag()->setItem("covr",
                TagLib::MP4::CoverArtList().append(TagLib::MP4::CoverArt(
                    isPng(tags.cover) ? TagLib::MP4::CoverArt::PNG : TagLib::MP4::CoverArt::JPEG, bytes(tags.cover))));
        return file.save() ? QString() : failure(path);
    }
    if (extension == QLatin1String("flac")) {
        TagLib::FLAC::File file(native.constData(), false);
        if (!file.isValid())
            return failure(path);
        // The Xiph comment is created when missing, as with ID3v2 above.
        file.xiphComment(true)->setProperties(map);
        // All pictures go before the new one is added, so the file ends with at most one.
        file.removePictures();
        if (!tags.cover.isEmpty()) {
            auto picture = std::make_unique<TagLib::FLAC::Picture>();
            picture->setType(TagLib::FLAC::Picture::FrontCover);
            picture->setMimeType(isPng(tags.cover) ? "image/png" : "image/jpeg");
            picture->setData(bytes(tags.cover));
            file.addPicture(picture.release());
        }
        return file.save() ? QString() : failure(path);
    }
    // Any other extension counts as a failure, and the file is never opened.
    return failure(path);
}

} // namespace lyrio
