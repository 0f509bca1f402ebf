/*
 * Queue decisions computed only from the values passed in; previousPosition alone changes an
 * argument, by taking the last entry off the history.
 */
#include "playback/queueplan.h"

#include <algorithm>

namespace lyrio {

int queuePosition(const Track& track, const QList<Track>& list)
{
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const Track& t) { return t.id() == track.id(); });
    return found == list.cend() ? 0 : int(found - list.cbegin());
}

std::optional<int> nextPosition(int index, int count, bool shuffle, bool repeatAll,
                                const std::function<int(int bound)>& random)
{
    if (count <= 0)
        return std::nullopt;
    if (shuffle && count >= 2) {
        // r lies in 0…count − 2, so the step r + 1 is 1…count − 1 and never returns to index:
        // index 2, count 4, r 1 gives (2 + 1 + 1) % 4 = 0.
        const int r = random(count - 1);
        // index may be −1 after a removal; the sum stays non-negative.
        return (std::max(index, -1) + r + 1) % count;
    }
    const int following = index + 1;
    if (following < count)
        return std::max(following, 0);
    return repeatAll ? std::optional<int>(0) : std::nullopt;
}

int previousPosition(int index, int count, QList<int>& history)
{
    const int position = history.isEmpty() ? index - 1 : history.takeLast();
    // With an empty history, index 0 gives −1, which becomes 0.
    return std::clamp(position, 0, count - 1);
}

double clampedPosition(double seconds, double duration)
{
    return std::clamp(seconds, 0.0, std::max(duration, 0.0));
}

} // namespace lyrio
