#pragma once

#include <QDateTime>
#include <QString>

namespace lyrio {

struct DiscRip;

// The rip log of an imported disc: plain text for people (and for anyone
// they show it to) saying what was read and how it checked out: the drive or
// image, the read offset, the table of contents, the identities, per track
// the test and copy CRCs, paranoia's retries, the re-reads and the
// AccurateRip verdict, and the CTDB CRC. Pure; any thread.
[[nodiscard]] QString ripLog(const DiscRip& disc, const QDateTime& when);

// Saves `text` as "Rip log.txt" in `folder` (the album's folder of copies),
// or "Rip log (2).txt" and so on when a log of an earlier rip lies there.
// It is visible, unlike the sidecars: people look for it beside the files
// to prove a copy's accuracy, and Lyrio never reads it back. Returns the
// path, or an empty text when it could not be written. Any thread.
[[nodiscard]] QString saveRipLog(const QString& folder, const QString& text);

} // namespace lyrio
