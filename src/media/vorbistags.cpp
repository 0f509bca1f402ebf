/*
 * Reads duration and comment tags from an Ogg Vorbis file through the header-checked opener,
 * applying each comment in stream order so later ones override earlier ones.
 */
#include "media/formatreaders.h"
#include "media/vorbis.h"
#include "media/vorbiscomments.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace lyrio {

std::optional<TagFacts> readVorbisFacts(const QString& path)
{
    const VorbisHandle decoder = openVorbis(QUrl::fromLocalFile(path));
    if (!decoder)
        return std::nullopt;
    TagFacts facts;
    // The stream length comes from the decoder, not from a tag.
    facts.duration = double(stb_vorbis_stream_length_in_seconds(decoder.get()));
    const stb_vorbis_comment comments = stb_vorbis_get_comment(decoder.get());
    for (int i = 0; i < comments.comment_list_length; ++i)
        applyVorbisComment(QByteArray(comments.comment_list[i]), facts);
    return facts;
}

} // namespace lyrio
