/*
 * Builds FileError values: fromErrno sorts an errno into a few codes and joins the failed action
 * with the platform's message into one sentence.
 */
#include "platform/fileerror.h"

#include <cerrno>

namespace lyrio {

// m_description is initialized before m_utf8 by member order, so what() hands out the UTF-8 bytes
// of the finished description.
FileError::FileError(Code code, QString description)
    : m_code(code)
    , m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

FileError FileError::fromErrno(int error, const QString& failedAction)
{
    Code code = other;
    // Unlisted errno values stay other; quota and file-size limits count as out of space.
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        code = noSuchFile;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        code = writeNoPermission;
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        code = outOfSpace;
        break;
    default:
        break;
    }
    return FileError(code, failedAction + QStringLiteral(": ") + qt_error_string(error) + QLatin1Char('.'));
}

} // namespace lyrio
