#pragma once

#include <QString>

namespace lyrio {

class Player;

// What the playback bar's transport shows for the Player's state: the
// buttons' looks, labels and enablement and the status line above them.
struct TransportState {
    bool shuffleActive = false;
    QString shuffleLabel;
    QString playIcon;
    QString playLabel;
    bool playEnabled = false;
    bool repeatActive = false;
    // "Preparing audio…" while loading, else the current track's format,
    // else empty.
    QString status;

    friend bool operator==(const TransportState&, const TransportState&) = default;
};

[[nodiscard]] TransportState transportState(const Player& player);

// A position or duration as "m:ss": clamped to 0…100,000,000 seconds (not
// a number reads as 0), truncated to whole seconds; minutes are not folded
// into hours.
[[nodiscard]] QString timeText(double seconds);

} // namespace lyrio
