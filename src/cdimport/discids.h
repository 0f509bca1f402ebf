#pragma once

#include <QString>
#include <QtGlobal>

namespace lyrio {

struct CDToc;

// The identities online databases know a disc by, all from its table of
// contents.
struct DiscIds {
    QString musicBrainz; // 28 characters; audio tracks only, CD-Extra lead-out moved
    quint32 cddb = 0; // every track, data ones too, with the real lead-out
    quint32 accurateRip1 = 0;
    quint32 accurateRip2 = 0;
    int accurateRipTracks = 0; // audio tracks
    QString ctdb; // the CUETools database's TOC ID

    // The AccurateRip database's form: "003-00000753-00001852-11000c03".
    [[nodiscard]] QString accurateRip() const;
    // Where its checksums lie below the database's base address:
    // "accuraterip/a/b/c/dBAR-<accurateRip()>.bin", a, b, c the last three
    // hexadecimal digits of the first ID, last first.
    [[nodiscard]] QString accurateRipPath() const;
    // The 13 bytes that open every block of the database's answer.
    [[nodiscard]] QByteArray accurateRipHeader() const;

    friend bool operator==(const DiscIds&, const DiscIds&) = default;
};

// Pure; any thread. An empty string for the MusicBrainz and CTDB IDs of a
// table of contents without audio tracks.
[[nodiscard]] DiscIds discIds(const CDToc& toc);

// Eight lower-case hexadecimal digits.
[[nodiscard]] QString hex8(quint32 value);

} // namespace lyrio
