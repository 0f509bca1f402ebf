#pragma once

#include <QObject>

namespace lyrio {

// The desktop's reduce-motion preference (animations switched off in the
// desktop settings). Main thread only.
class MotionPreference : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual bool reduceMotion() const = 0;

    // The preference animated views follow; none (the default) means motion
    // is on. The application installs one for the run; it must outlive its
    // installation.
    [[nodiscard]] static MotionPreference* standard();
    static void setStandard(MotionPreference* preference);

Q_SIGNALS:
    void changed();
};

} // namespace lyrio
