#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace lyrio {

// Tells which files hold the same bytes as one source file: the same size
// and the same SHA-256. The source's bytes are read once, at the first
// candidate of its size; a candidate's bytes only when its size matches.
// A file that cannot be read matches nothing. Any thread; one instance per
// thread.
class SameContent {
public:
    explicit SameContent(QString source);

    [[nodiscard]] bool matches(const QString& candidate);

private:
    QString m_source;
    qint64 m_size;
    std::optional<std::optional<QByteArray>> m_digest; // outer: not computed yet
};

} // namespace lyrio
