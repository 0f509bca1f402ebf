/*
 * Builds the FileError sentences that the encoders throw, all through describe, and removes an
 * OutputFile that was never kept.
 */
#include "cdimport/encoderfiles.h"

#include <QFile>
#include <QFileInfo>

namespace lyrio::encoding {

namespace {

FileError describe(const char* failure, const QString& path, QString reason)
{
    // libsndfile prefixes system errors and ends its texts with a period;
    // the sentence here supplies its own.
    reason.remove(QStringLiteral("System error : "));
    // Trailing periods and spaces are trimmed so the sentence ends with exactly one period;
    // "Permission denied." becomes "…couldn’t be opened: Permission denied.".
    while (reason.endsWith(QLatin1Char('.')) || reason.endsWith(QLatin1Char(' ')))
        reason.chop(1);
    return FileError(FileError::other, QStringLiteral("The file “%1” couldn’t be %2: %3.")
                         .arg(QFileInfo(path).fileName(), QLatin1String(failure), reason));
}

} // namespace

FileError cannotOpen(const QString& path, const QString& reason) { return describe("opened", path, reason); }
FileError cannotRead(const QString& path, const QString& reason) { return describe("read", path, reason); }
FileError cannotCreate(const QString& path, const QString& reason) { return describe("created", path, reason); }
FileError cannotWrite(const QString& path, const QString& reason) { return describe("written", path, reason); }

OutputFile::~OutputFile()
{
    // Removes the file unless keep() was called; the result of the removal is ignored.
    if (!m_kept)
        QFile::remove(m_path);
}

} // namespace lyrio::encoding
