#pragma once

#include "ui/controls/palette.h"
#include "ui/state/nightshift.h"

#include <QObject>

namespace lyrio {

class ColorSchemeSource;
class SettingsStore;

// Owns the "nightShift" setting and applies the resulting appearance to the
// whole application at once: the widget palette (menus, dialogs and
// tooltips included), which the window's own painting reads back.
// Main thread only; the source and the store must outlive it.
class AppearanceController : public QObject {
    Q_OBJECT

public:
    AppearanceController(ColorSchemeSource& system, SettingsStore& settings, QObject* parent = nullptr);

    [[nodiscard]] NightShift nightShift() const { return m_nightShift; }
    // Stores the setting and switches the appearance at once.
    void setNightShift(NightShift shift);
    [[nodiscard]] Appearance appearance() const;

Q_SIGNALS:
    void nightShiftChanged();
    void appearanceChanged();

private:
    void apply();

    ColorSchemeSource& m_system;
    SettingsStore& m_settings;
    NightShift m_nightShift;
    Appearance m_applied = Appearance::light;
};

} // namespace lyrio
