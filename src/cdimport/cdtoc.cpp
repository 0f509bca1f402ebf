/*
 * Answers questions about a table of contents: which tracks are audio, where a track's audio ends,
 * and where a CD-Extra disc's audio lead-out lies.
 */
#include "cdimport/cdtoc.h"

#include <algorithm>

namespace lyrio {

QList<CDTocTrack> CDToc::audioTracks() const
{
    QList<CDTocTrack> audio;
    std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(audio), [](const CDTocTrack& t) { return t.audio; });
    return audio;
}

int CDToc::audioLeadout() const
{
    // CD-Extra only when the last track is data and the one before it is audio.
    if (tracks.size() < 2 || tracks.last().audio || !tracks.at(tracks.size() - 2).audio)
        return leadout;
    const int data = tracks.last().start;
    // E.g. data at 200000, prior audio at 150000: 188600; prior at 195000: 200000.
    return data - sessionGapSectors > tracks.at(tracks.size() - 2).start ? data - sessionGapSectors : data;
}

int CDToc::trackEnd(int number) const
{
    const auto at = std::find_if(tracks.begin(), tracks.end(), [&](const CDTocTrack& t) { return t.number == number; });
    if (at == tracks.end())
        return 0;
    const auto next = std::next(at);
    if (next == tracks.end())
        return leadout;
    return next->audio || !at->audio ? next->start : audioLeadout();
}

const CDTocTrack* CDToc::track(int number) const
{
    const auto at = std::find_if(tracks.begin(), tracks.end(), [&](const CDTocTrack& t) { return t.number == number; });
    return at == tracks.end() ? nullptr : &*at;
}

} // namespace lyrio
