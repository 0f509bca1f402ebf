#include "media/trackartwork.h"

namespace lyrio {

ArtworkRef trackArtwork(const QByteArray& bytes)
{
    return makeArtwork(bytes);
}

} // namespace lyrio
