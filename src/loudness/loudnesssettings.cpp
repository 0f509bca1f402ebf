/*
 * Loads the three preferences from the settings store once and keeps them in a GainSettings. Each
 * setter updates that value, writes only the key that changed and emits changed. When the value is
 * already current, a setter does neither.
 */
#include "loudness/loudnesssettings.h"

#include "platform/settingsstore.h"

#include <algorithm>
#include <cmath>

namespace lyrio {

const QString LoudnessSettings::modeKey = QStringLiteral("loudnessMode");
const QString LoudnessSettings::preampKey = QStringLiteral("loudnessPreamp");
const QString LoudnessSettings::preventClippingKey = QStringLiteral("preventClipping");

namespace {

double clampedPreamp(double decibels)
{
    // A NaN or infinite value, whether read or passed in, becomes 0 dB; a finite value is clamped
    // to the preamp bounds.
    return std::isfinite(decibels) ? std::clamp(decibels, smallestPreamp, largestPreamp) : 0.0;
}

} // namespace

LoudnessSettings::LoudnessSettings(SettingsStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
    if (const auto text = store.text(modeKey))
        m_gain.mode = loudnessModeFromText(*text).value_or(m_gain.mode);
    m_gain.preamp = clampedPreamp(store.number(preampKey).value_or(0.0));
    m_gain.preventClipping = store.boolean(preventClippingKey).value_or(true);
}

void LoudnessSettings::setMode(LoudnessMode mode)
{
    if (mode == m_gain.mode)
        return;
    m_gain.mode = mode;
    m_store.setText(modeKey, storedText(mode));
    Q_EMIT changed();
}

void LoudnessSettings::setPreamp(double decibels)
{
    // The comparison comes after clamping, so asking for a value past a bound while already at
    // that bound writes nothing.
    decibels = clampedPreamp(decibels);
    if (decibels == m_gain.preamp)
        return;
    m_gain.preamp = decibels;
    m_store.setNumber(preampKey, decibels);
    Q_EMIT changed();
}

void LoudnessSettings::setPreventClipping(bool prevent)
{
    if (prevent == m_gain.preventClipping)
        return;
    m_gain.preventClipping = prevent;
    m_store.setBoolean(preventClippingKey, prevent);
    Q_EMIT changed();
}

} // namespace lyrio
