#pragma once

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

    // Compact JSON with all four members.
    [[nodiscard]] QByteArray toJson() const;
    // Requires all four members with their types; any order.
    [[nodiscard]] static std::optional<CDTrackMetadata> fromJson(const QByteArray& json);

    friend bool operator==(const CDTrackMetadata&, const CDTrackMetadata&) = default;
};

} // namespace lyrio
