#pragma once

#include "model/albumid.h"
#include "model/track.h"

#include <QList>

namespace lyrio {

// An album as the album views show it; built only by the album listing.
struct Album {
    AlbumID id;
    QList<Track> tracks; // never empty, in listing order
};

} // namespace lyrio
