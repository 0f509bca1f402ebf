#include "media/vorbis.h"

#include "media/vorbisheaders.h"

#include <QFile>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace lyrio {

namespace {
constexpr int arenaBytes = 4 * 1024 * 1024;
} // namespace

void VorbisCloser::operator()(stb_vorbis* decoder) const
{
    stb_vorbis_close(decoder);
}

VorbisHandle openVorbis(const QUrl& url)
{
    if (!url.isLocalFile())
        return nullptr;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly) || !hasSoundVorbisHeaders(file))
        return nullptr;
    // With its own arena the decoder also never frees memory itself, which
    // keeps its failure paths clear of the packaged version's frees of
    // uninitialised pointers.
    VorbisCloser closer { std::make_unique_for_overwrite<char[]>(arenaBytes) };
    const stb_vorbis_alloc arena { closer.arena.get(), arenaBytes };
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_filename(QFile::encodeName(file.fileName()).constData(), &error, &arena);
    if (!decoder)
        return nullptr;
    return VorbisHandle(decoder, std::move(closer));
}

} // namespace lyrio
