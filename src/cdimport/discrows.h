#pragma once

#include "model/textorder.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QUrl>

namespace lyrio {

// One track of the disc in the CD import dialog.
struct DiscRow {
    QUrl id;            // the track file on the disc, standardised
    int number = 0;     // track number on the disc
    QString title;      // shown and edited; replaced by looked-up names
    bool included = true;

    friend bool operator==(const DiscRow&, const DiscRow&) = default;
};

// The tracks found in what the user chose, and the name of the disc folder.
struct DiscChoice {
    QList<DiscRow> rows;
    QString discName; // last component of the first chosen folder (or of the first file's folder)
};

// Whether a file name has the extension of a disc track as the desktop
// presents a mounted audio CD: aif, aiff, aifc, or wav (gvfs' "Track 1.wav"),
// in any letter case.
[[nodiscard]] bool isDiscTrackFile(const QString& fileName);

// The track number of a file: the run of ASCII digits its name starts with,
// when there is one that fits an int; otherwise position + 1 (position
// counted from 0 in display order).
[[nodiscard]] int discTrackNumber(const QString& fileName, int position);

// Reads the chosen files and folders into rows: a folder contributes its
// visible files (not recursively; a folder that cannot be listed gives
// nothing), a file itself. Duplicates go, only disc track files stay, and
// the rest is sorted by file name in the localized standard order (digit
// runs by value). Each row starts included, titled by its file name without
// the extension. Touches the file system (lists folders): main thread is
// fine for a disc's few entries.
[[nodiscard]] DiscChoice readDiscChoice(const QList<QUrl>& chosen, const QLocale& locale = collationLocale());

} // namespace lyrio
