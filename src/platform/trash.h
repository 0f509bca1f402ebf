#pragma once

#include <QString>

namespace lyrio {

// The desktop's Trash: files moved there can be brought back by the user.
// Main thread only.
class Trash {
public:
    virtual ~Trash() = default;

    // Moves the file at the absolute path to the Trash; false when it could
    // not be moved (permissions, a volume without a Trash, …) and the file
    // stayed where it was.
    [[nodiscard]] virtual bool moveToTrash(const QString& path) = 0;

    // The freedesktop Trash of the user ($XDG_DATA_HOME/Trash, or the
    // .Trash-UID folder of another volume). Lives for the whole process.
    [[nodiscard]] static Trash& desktop();
};

} // namespace lyrio
