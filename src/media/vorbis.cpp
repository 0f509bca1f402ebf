#include "media/vorbis.h"

#include "media/vorbisheaders.h"

#include <QFile>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace lyrio {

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
    int error = 0;
    return VorbisHandle(stb_vorbis_open_filename(QFile::encodeName(file.fileName()).constData(), &error, nullptr));
}

} // namespace lyrio
