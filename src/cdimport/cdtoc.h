#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lyrio {

// Sectors are 1/75 s of audio: 588 stereo 16-bit samples, 2,352 bytes.
inline constexpr int samplesPerSector = 588;
inline constexpr int bytesPerSector = 2352;
// The two-second lead-in that logical block addresses on the disc count
// from; disc identities are computed on addresses that include it.
inline constexpr int leadInSectors = 150;
// The gap a CD-Extra's second (data) session leaves after the audio session's
// lead-out: its lead-out lies this far before the data track.
inline constexpr int sessionGapSectors = 11400;

// One track of a disc's table of contents. Positions are sectors counted from
// the start of the program area (LSN, first track usually at 0).
struct CDTocTrack {
    int number = 0;
    int start = 0; // INDEX 01
    std::optional<int> pregap; // INDEX 00, when the track has a pre-gap
    bool audio = true;
    QString isrc; // empty when the disc gives none
    QString title; // CD-Text, empty when absent
    QString performer;

    friend bool operator==(const CDTocTrack&, const CDTocTrack&) = default;
};

// A disc's table of contents, as the drive or image reports it.
struct CDToc {
    int first = 1;
    int last = 0;
    int leadout = 0; // first sector after the last track
    QList<CDTocTrack> tracks;
    QString mcn; // media catalogue number, empty when absent
    QString title; // CD-Text of the disc
    QString performer;

    // The audio tracks, in order.
    [[nodiscard]] QList<CDTocTrack> audioTracks() const;
    // Where the audio ends: the lead-out, or for a disc whose last track is
    // data (CD-Extra) that track's start less the session gap. A
    // single-session copy of such a disc (an image with no room for the gap)
    // ends its audio where the data track starts.
    [[nodiscard]] int audioLeadout() const;
    // The first sector after `number`'s audio: the next track's start, or
    // the audio lead-out after the last audio track.
    [[nodiscard]] int trackEnd(int number) const;
    [[nodiscard]] const CDTocTrack* track(int number) const;

    friend bool operator==(const CDToc&, const CDToc&) = default;
};

} // namespace lyrio
