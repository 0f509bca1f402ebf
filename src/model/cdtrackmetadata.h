#pragma once

#include "model/albumfacts.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lyrio {

// The names of one audio-CD track chosen at CD import; stored in the names
// sidecar beside the managed copy.
struct CDTrackMetadata {
    int number = 0; // on the disc, from 1
    QString title;
    QString artist;
    QString album;
    // The disc of the release, only when the release has several.
    std::optional<int> disc = std::nullopt;

    // The track and disc numbers as facts of the track.
    [[nodiscard]] AlbumFacts albumFacts() const;

    // Compact JSON with the four members, and "disc" when known.
    [[nodiscard]] QByteArray toJson() const;
    // Requires the four members with their types; "disc", when present, must
    // be an integer too. Any order.
    [[nodiscard]] static std::optional<CDTrackMetadata> fromJson(const QByteArray& json);

    friend bool operator==(const CDTrackMetadata&, const CDTrackMetadata&) = default;
};

} // namespace lyrio
