#pragma once

#include <QObject>

#include <optional>

namespace lyrio {

// The desktop's colour-scheme preference. Main thread only.
class ColorSchemeSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // True for a dark preference, false for a light one; none when the
    // desktop states none.
    [[nodiscard]] virtual std::optional<bool> prefersDark() const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace lyrio
