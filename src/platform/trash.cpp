/*
 * Hands each move to QFile::moveToTrash, behind one static instance made on first use.
 */
#include "platform/trash.h"

#include <QFile>

namespace lyrio {

namespace {

class DesktopTrash final : public Trash {
public:
    bool moveToTrash(const QString& path) override { return QFile::moveToTrash(path); }
};

} // namespace

Trash& Trash::desktop()
{
    static DesktopTrash trash;
    return trash;
}

} // namespace lyrio
