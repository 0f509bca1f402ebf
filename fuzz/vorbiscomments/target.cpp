// Vorbis comments as they come out of a file: NUL-separated "KEY=value"
// texts, including Base64 pictures; and the same bytes as a bare FLAC
// picture block.
#include "media/vorbiscomments.h"

#include <QList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    lyrio::TagFacts facts;
    for (const QByteArray& comment : input.split('\0'))
        lyrio::applyVorbisComment(comment, facts);
    if (const auto picture = lyrio::pictureFromBlock(input)) {
        if (picture->size() > input.size())
            __builtin_trap();
    }
    (void)lyrio::strictBase64(input);
    return 0;
}
