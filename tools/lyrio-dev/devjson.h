#pragma once

#include "model/track.h"

#include <QJsonObject>
#include <QJsonValue>

namespace lyrio::dev {

// {"url","path","title","artist","album","duration","artBytes","artSha256"}
[[nodiscard]] QJsonObject trackJson(const Track& track);
// A track given as input ("path" or a file "url"; missing names take the
// placeholders). Its art cannot be rebuilt from a digest, so it has none.
[[nodiscard]] Track trackFromJson(const QJsonObject& object);
[[nodiscard]] QJsonValue optionalTrackJson(const std::optional<Track>& track);

// Prints one compact JSON document and a newline on stdout.
void print(const QJsonValue& value);
[[nodiscard]] QJsonValue readJsonFile(const QString& path);

} // namespace lyrio::dev
