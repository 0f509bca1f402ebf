#pragma once

#include "model/albumid.h"

#include <QHashFunctions>
#include <QUrl>

#include <variant>

namespace lyrio {

// The identity of a selectable tile: a track's URL or an album.
using TileID = std::variant<QUrl, AlbumID>;

inline size_t qHash(const TileID& id, size_t seed = 0)
{
    return std::visit([seed](const auto& value) { return qHash(value, seed); }, id);
}

} // namespace lyrio
