/*
 * Turns the NightShift setting and the system's colour preference into one Appearance and pushes
 * the matching palette to the whole application. apply() runs at construction, on every change of
 * the system scheme and after setNightShift. It always resets the palettes but emits
 * appearanceChanged only when the result differs from m_applied.
 */
#include "ui/shell/appearancecontroller.h"

#include "platform/colorscheme.h"

#include <QApplication>
#include <QToolTip>

namespace lyrio {

AppearanceController::AppearanceController(ColorSchemeSource& system, SettingsStore& settings, QObject* parent)
    : QObject(parent)
    , m_system(system)
    , m_settings(settings)
    , m_nightShift(readNightShift(settings))
{
    connect(&system, &ColorSchemeSource::changed, this, &AppearanceController::apply);
    // Seeding m_applied with the current result means the first apply() installs the palette
    // without emitting appearanceChanged.
    m_applied = appearance();
    apply();
}

void AppearanceController::setNightShift(NightShift shift)
{
    // Written even when unchanged, so the store always holds the last choice.
    writeNightShift(m_settings, shift);
    if (m_nightShift == shift)
        return;
    m_nightShift = shift;
    Q_EMIT nightShiftChanged();
    apply();
}

Appearance AppearanceController::appearance() const
{
    switch (m_nightShift) {
    case NightShift::on:
        return Appearance::light;
    case NightShift::off:
        return Appearance::dark;
    case NightShift::system:
        break;
    }
    // When the system reports no preference, the system case falls back to light.
    return m_system.prefersDark().value_or(false) ? Appearance::dark : Appearance::light;
}

void AppearanceController::apply()
{
    const Appearance target = appearance();
    const QPalette palette = widgetPalette(target);
    QApplication::setPalette(palette);
    // Tooltips keep their own palette whatever the application's is.
    QToolTip::setPalette(palette);
    if (m_applied != target) {
        m_applied = target;
        Q_EMIT appearanceChanged();
    }
}

} // namespace lyrio
