#pragma once

#include <QByteArray>

namespace lyrio {

// The SHA-256 of image bytes, remembered for the last few images. The
// tracks of an album are read one after another and usually carry the same
// cover; comparing its bytes costs a tenth of hashing them. Holds at most a
// few megabytes of images alive. Any thread.
[[nodiscard]] QByteArray imageDigest(const QByteArray& bytes);

} // namespace lyrio
