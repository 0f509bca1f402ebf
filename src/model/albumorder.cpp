/*
 * Sorts an album's tracks by disc and track number through one comparison, and derives the disc
 * display from the same facts: hasSeveralDiscs is worked out once per album and its answer passed
 * to trackNumberText for each track.
 */
#include "model/albumorder.h"

#include <algorithm>

namespace lyrio {

bool albumOrderLess(const Track& a, const Track& b)
{
    const AlbumFacts& x = a.facts();
    const AlbumFacts& y = b.facts();
    // Unnumbered tracks tie with each other and sort after numbered ones, so the stable sort
    // leaves them in listing order.
    if (!x.number || !y.number)
        return x.number && !y.number;
    const int discX = x.disc.value_or(1);
    const int discY = y.disc.value_or(1);
    if (discX != discY)
        return discX < discY;
    return *x.number < *y.number;
}

void putInAlbumOrder(QList<Track>& tracks)
{
    // Albums mostly come in order already, or carry no numbers at all.
    if (std::is_sorted(tracks.cbegin(), tracks.cend(), albumOrderLess))
        return;
    std::stable_sort(tracks.begin(), tracks.end(), albumOrderLess);
}

bool hasSeveralDiscs(const QList<Track>& albumTracks)
{
    std::optional<int> seen;
    for (const Track& track : albumTracks) {
        const std::optional<int>& disc = track.facts().disc;
        if (!disc)
            continue;
        // Discs {1, 1} give false, while {1, 2} or a lone 2 give true; tracks without a disc are
        // skipped.
        if (*disc > 1 || (seen && *seen != *disc))
            return true;
        seen = disc;
    }
    return false;
}

QString trackNumberText(const Track& track, bool severalDiscs, NumberStyle style)
{
    const AlbumFacts& facts = track.facts();
    if (!facts.number)
        return {};
    const QString number = QString::number(*facts.number);
    if (!severalDiscs || !facts.disc)
        return number;
    const QString disc = QString::number(*facts.disc);
    if (style == NumberStyle::compact)
        return disc + QStringLiteral("·") + number;
    return QStringLiteral("disc ") + disc + QStringLiteral(" · ") + number;
}

} // namespace lyrio
