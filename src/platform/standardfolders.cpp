/*
 * Maps each standard folder to Qt's writable location for it and passes the result through
 * QDir::cleanPath, which drops a trailing separator and collapses "." and ".." parts.
 */
#include "platform/standardfolders.h"

#include <QDir>
#include <QStandardPaths>

namespace lyrio::folders {

namespace {
QString writable(QStandardPaths::StandardLocation location)
{
    return QDir::cleanPath(QStandardPaths::writableLocation(location));
}
} // namespace

QString music() { return writable(QStandardPaths::MusicLocation); }
QString pictures() { return writable(QStandardPaths::PicturesLocation); }
QString home() { return QDir::cleanPath(QDir::homePath()); }
QString genericData() { return writable(QStandardPaths::GenericDataLocation); }
// The subfolder is appended after the base path is cleaned.
QString cache() { return writable(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Lyrio"); }
QString temporary() { return QDir::cleanPath(QDir::tempPath()); }

} // namespace lyrio::folders
