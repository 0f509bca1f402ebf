/*
 * Supplies the texts behind OnlineError: a standard user-facing sentence for each kind, used when
 * no description is given, and the kind's identifier name. The constructor also keeps a UTF-8 copy
 * of the description, so what() can return a pointer that lives as long as the error.
 */
#include "online/onlineerror.h"

namespace lyrio {

namespace {

QString standardDescription(OnlineError::Kind kind)
{
    switch (kind) {
    case OnlineError::badURL:
        return QStringLiteral("The address of the request is not valid.");
    case OnlineError::fileDoesNotExist:
        return QStringLiteral("The requested resource does not exist.");
    case OnlineError::badServerResponse:
        return QStringLiteral("The server’s answer could not be used.");
    case OnlineError::network:
        return QStringLiteral("The network connection failed.");
    case OnlineError::cancelled:
        return QStringLiteral("The operation was cancelled.");
    case OnlineError::decoding:
        return QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
    case OnlineError::fileReadCorruptFile:
        return QStringLiteral("The image couldn’t be opened because it isn’t in the correct format.");
    case OnlineError::fileWriteUnknown:
        return QStringLiteral("The image couldn’t be saved.");
    case OnlineError::fileWrite:
        return QStringLiteral("The artwork file couldn’t be written.");
    }
    // Reached only for a value outside the named kinds, and gives an empty text.
    return {};
}

} // namespace

OnlineError::OnlineError(Kind kind, const QString& description)
    : m_kind(kind), m_description(description.isEmpty() ? standardDescription(kind) : description),
      m_utf8(m_description.toStdString())
{
}

QString OnlineError::kindName(Kind kind)
{
    switch (kind) {
    case badURL: return QStringLiteral("badURL");
    case fileDoesNotExist: return QStringLiteral("fileDoesNotExist");
    case badServerResponse: return QStringLiteral("badServerResponse");
    case network: return QStringLiteral("network");
    case cancelled: return QStringLiteral("cancelled");
    case decoding: return QStringLiteral("decoding");
    case fileReadCorruptFile: return QStringLiteral("fileReadCorruptFile");
    case fileWriteUnknown: return QStringLiteral("fileWriteUnknown");
    case fileWrite: return QStringLiteral("fileWrite");
    }
    return {};
}

} // namespace lyrio
