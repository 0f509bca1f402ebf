#pragma once

#include "loudness/gainplan.h"

#include <QObject>

namespace lyrio {

class SettingsStore;

// The user's loudness preferences, saved on each change beside the other
// settings: "loudnessMode" ("Off", "Track", "Album" or "Auto"; default
// "Auto"), "loudnessPreamp" (dB, −6…+12; default 0) and "preventClipping"
// (default true). A missing or unreadable value reads as its default.
// Main thread; the store must outlive the object. A change applies from the
// next track that starts: a playing track never changes gain.
class LoudnessSettings : public QObject {
    Q_OBJECT

public:
    explicit LoudnessSettings(SettingsStore& store, QObject* parent = nullptr);

    [[nodiscard]] LoudnessMode mode() const { return m_gain.mode; }
    void setMode(LoudnessMode mode);
    [[nodiscard]] double preamp() const { return m_gain.preamp; }
    // Clamped to −6…+12 dB.
    void setPreamp(double decibels);
    [[nodiscard]] bool preventClipping() const { return m_gain.preventClipping; }
    void setPreventClipping(bool prevent);

    // The three as the gain decision takes them.
    [[nodiscard]] const GainSettings& gainSettings() const { return m_gain; }

    static const QString modeKey;
    static const QString preampKey;
    static const QString preventClippingKey;

Q_SIGNALS:
    void changed();

private:
    SettingsStore& m_store;
    GainSettings m_gain;
};

} // namespace lyrio
