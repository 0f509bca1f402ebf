/*
 * Turns the player's state into the transport's labels, icons and status text, and formats seconds
 * as minutes and seconds, keeping no state of its own.
 */
#include "ui/playback/transportstate.h"

#include "library/player.h"

#include <algorithm>
#include <cmath>

namespace lyrio {

TransportState transportState(const Player& player)
{
    TransportState state;
    state.shuffleActive = player.shuffle();
    state.shuffleLabel = player.shuffle() ? QStringLiteral("Shuffle On") : QStringLiteral("Shuffle Off");
    const bool pause = player.transportShowsPause();
    state.playIcon = pause ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    state.playLabel = pause ? QStringLiteral("Pause") : QStringLiteral("Play");
    // Play is off for an empty library, and while loading with nothing selected. Loading with a
    // track selected still allows play.
    state.playEnabled = !(player.loading() && !player.selected()) && !player.library().isEmpty();
    state.repeatActive = player.repeatAll();
    if (player.loading())
        state.status = QStringLiteral("Preparing audio…");
    else if (player.current())
        state.status = player.current()->format();
    return state;
}

QString timeText(double seconds)
{
    constexpr double limit = 100'000'000;
    const double clamped = std::isnan(seconds) ? 0 : std::clamp(seconds, 0.0, limit);
    const auto whole = static_cast<long long>(clamped);
    // Minutes are not split into hours: 3725 s gives "62:05". NaN and negative seconds give
    // "0:00".
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

} // namespace lyrio
