#pragma once

#include "platform/fileerror.h"

#include <QString>

namespace lyrio::encoding {

// Errors of the files an encoder reads and writes. `reason` is the system's
// or library's own text; the description names the file.
[[nodiscard]] FileError cannotOpen(const QString& path, const QString& reason);
[[nodiscard]] FileError cannotRead(const QString& path, const QString& reason);
[[nodiscard]] FileError cannotCreate(const QString& path, const QString& reason);
[[nodiscard]] FileError cannotWrite(const QString& path, const QString& reason);

// Removes the output file when an encoding fails, so a failed track leaves
// no partial file behind. Call keep() once the file is complete.
class OutputFile {
public:
    explicit OutputFile(QString path) : m_path(std::move(path)) {}
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    [[nodiscard]] const QString& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

} // namespace lyrio::encoding
