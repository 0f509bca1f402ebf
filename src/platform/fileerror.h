#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace lyrio {

// A failed file-system operation, as the platform reports it. Its description
// is a complete sentence that can be shown to the user after a prefix such as
// "Couldn’t copy song.mp3. ".
class FileError : public std::exception {
public:
    enum Code {
        other,
        noSuchFile,
        writeNoPermission,
        outOfSpace,
    };

    FileError(Code code, QString description);

    // The error of a failed system call: errno's value and the action that
    // failed, written as "The file “x” couldn’t be copied".
    [[nodiscard]] static FileError fromErrno(int error, const QString& failedAction);

    [[nodiscard]] Code code() const { return m_code; }
    [[nodiscard]] const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Code m_code;
    QString m_description;
    QByteArray m_utf8;
};

} // namespace lyrio
