#pragma once

#include "model/track.h"

#include <QList>
#include <QString>

#include <optional>

namespace lyrio {

// The formats an audio-CD track can be encoded to, in menu order.
// The encoders themselves live with the CD import.
enum class CDEncoding { aiff, wav, m4a, mp3, flac };

[[nodiscard]] QString storedText(CDEncoding encoding);
[[nodiscard]] std::optional<CDEncoding> cdEncodingFromText(const QString& text);
[[nodiscard]] const QList<CDEncoding>& allCDEncodings();
// The encodings offered while the library takes `formats`, in menu order:
// FLAC only when it takes FLAC files. Always begins as allCDEncodings().
[[nodiscard]] const QList<CDEncoding>& cdEncodings(FormatSet formats);

} // namespace lyrio
