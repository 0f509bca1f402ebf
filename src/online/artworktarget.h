#pragma once

#include "model/albumid.h"

#include <QString>
#include <QUrl>

#include <variant>

namespace lyrio {

// What a piece of custom artwork belongs to: one track (by file URL) or one
// album (by identity).
class ArtworkTarget {
public:
    [[nodiscard]] static ArtworkTarget track(const QUrl& url) { return ArtworkTarget(url); }
    [[nodiscard]] static ArtworkTarget album(const AlbumID& id) { return ArtworkTarget(id); }

    [[nodiscard]] bool isTrack() const { return std::holds_alternative<QUrl>(m_value); }
    [[nodiscard]] bool isAlbum() const { return std::holds_alternative<AlbumID>(m_value); }

    // The file name of the target's artwork, without ".png": 64 lower-case
    // hexadecimal digits of SHA-256 over the length-prefixed parts
    // ("5:track<n>:<path>" or "5:album<n>:<artist><n>:<name>", lengths in
    // UTF-8 bytes), so no two targets can share a key. A track's path is
    // standardised first ("." and ".." resolved).
    [[nodiscard]] QString key() const;

private:
    explicit ArtworkTarget(std::variant<QUrl, AlbumID> value) : m_value(std::move(value)) {}

    std::variant<QUrl, AlbumID> m_value;
};

} // namespace lyrio
