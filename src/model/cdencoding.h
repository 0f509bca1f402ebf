#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lyrio {

// The formats an audio-CD track can be encoded to, in menu order.
// The encoders themselves live with the CD import.
enum class CDEncoding { aiff, wav, m4a, mp3 };

[[nodiscard]] QString storedText(CDEncoding encoding);
[[nodiscard]] std::optional<CDEncoding> cdEncodingFromText(const QString& text);
[[nodiscard]] const QList<CDEncoding>& allCDEncodings();

} // namespace lyrio
