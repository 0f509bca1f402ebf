#pragma once

#include <QObject>

namespace lyrio {

// Holder of the playback position, observed apart from the Player so that
// only position displays wake four times a second. Main thread only.
class PlaybackProgress : public QObject {
    Q_OBJECT
    Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged)

public:
    using QObject::QObject;

    // Seconds.
    [[nodiscard]] double elapsed() const { return m_elapsed; }
    void setElapsed(double seconds);

Q_SIGNALS:
    void elapsedChanged();

private:
    double m_elapsed = 0;
};

} // namespace lyrio
