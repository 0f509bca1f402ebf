#pragma once

#include <QUrl>

namespace lyrio {

// Shows a file selected in the desktop's file manager. Main thread only.
class FileReveal {
public:
    virtual ~FileReveal() = default;

    virtual void reveal(const QUrl& file) = 0;
};

} // namespace lyrio
