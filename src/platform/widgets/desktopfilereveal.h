#pragma once

#include "platform/filereveal.h"

namespace lyrio {

// Asks the file manager over the session bus to show the file
// (org.freedesktop.FileManager1.ShowItems); when none answers, opens the
// containing folder with the desktop's default handler. Never waits on the
// main thread for the bus.
class DesktopFileReveal final : public FileReveal {
public:
    void reveal(const QUrl& file) override;
};

} // namespace lyrio
