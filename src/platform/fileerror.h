#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

namespace lyrio {

// A failure of the file system (a file that cannot be opened, read, created
// or written), passed on to the user with its description. Any thread.
class FileError : public std::exception {
public:
    explicit FileError(QString description) : m_description(std::move(description)), m_utf8(m_description.toUtf8()) {}

    // The user-facing description, a complete sentence.
    [[nodiscard]] QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

} // namespace lyrio
