#pragma once

#include "model/albumfacts.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lyrio {

// What one audio file's own tags say, before the sidecars, the folder and
// the cover files have their say. Absent fields leave the defaults.
struct TagFacts {
    double duration = 0; // seconds, as the file declares it
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QByteArray> art; // an image file's bytes, unchecked
    AlbumFacts albumFacts;
};

// A tag text counts only when it is more than white space; it is kept as
// written.
[[nodiscard]] inline std::optional<QString> nonBlank(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace lyrio
