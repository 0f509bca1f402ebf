/*
 * Reads every .trashinfo file in the user's Trash to map original paths to their trashed names. It
 * then renames each requested path back out of files/, and deletes the matching info entry only
 * after that rename succeeded.
 */
#include "platform/trashrestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QUrl>

namespace lyrio {

namespace {

struct Trashed {
    QString name; // in files/ and, with ".trashinfo", in info/
    // Holds DeletionDate exactly as written; it is only ever compared as text.
    QString deleted;
};

// The Trash's original paths, each to its latest trashed copy.
QHash<QString, Trashed> trashedOriginals(const QDir& info)
{
    QHash<QString, Trashed> originals;
    for (const QFileInfo& entry : info.entryInfoList({ QStringLiteral("*.trashinfo") }, QDir::Files | QDir::Hidden)) {
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString original;
        QString deleted;
        // Only the Path and DeletionDate keys are read. A key that appears twice keeps its last
        // value, and an info file without a Path is skipped.
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("Path="))
                original = QUrl::fromPercentEncoding(line.mid(5).trimmed());
            else if (line.startsWith("DeletionDate="))
                deleted = QString::fromLatin1(line.mid(13).trimmed());
        }
        if (original.isEmpty())
            continue;
        const Trashed trashed { entry.completeBaseName(), deleted };
        const auto known = originals.constFind(original);
        // The fixed-width timestamps sort by time when compared as text, so of several copies of
        // one path the latest deletion wins. When two dates are equal, the copy found first is
        // kept.
        if (known == originals.cend() || known->deleted < deleted)
            originals.insert(original, trashed);
    }
    return originals;
}

} // namespace

QStringList restoreFromTrash(const QStringList& paths)
{
    const QDir trash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash"));
    const QDir info(trash.filePath(QStringLiteral("info")));
    if (paths.isEmpty() || !info.exists())
        return {};
    const QHash<QString, Trashed> originals = trashedOriginals(info);
    QStringList restored;
    for (const QString& path : paths) {
        const auto trashed = originals.constFind(path);
        // A path that already exists is left alone, so a restore never overwrites a file.
        if (trashed == originals.cend() || QFileInfo::exists(path))
            continue;
        // The info file goes only after the file is back, so a failed rename leaves the Trash
        // entry whole.
        if (QFile::rename(trash.filePath(QStringLiteral("files/") + trashed->name), path)) {
            QFile::remove(info.filePath(trashed->name + QStringLiteral(".trashinfo")));
            restored.append(path);
        }
    }
    return restored;
}

} // namespace lyrio
