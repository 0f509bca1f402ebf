#pragma once

#include "ui/sheets/preferenceswindow.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace lyrio {

class LoudnessLibrary;
class LoudnessSettings;

// The Preferences window's loudness: the mode, the pre-amp, clipping
// prevention and how far the analysis of the library has come. Each
// control saves its setting at once; both objects must outlive it.
class LoudnessSection : public PreferencesSection {
    Q_OBJECT

public:
    LoudnessSection(LoudnessSettings& settings, LoudnessLibrary& library, QWidget* parent = nullptr);

    [[nodiscard]] QComboBox* modeBox() const { return m_mode; }
    [[nodiscard]] QDoubleSpinBox* preampBox() const { return m_preamp; }
    [[nodiscard]] QCheckBox* clippingBox() const { return m_clipping; }
    [[nodiscard]] QLabel* progressLine() const { return m_progress; }

private:
    void refresh();

    LoudnessSettings& m_settings;
    LoudnessLibrary& m_library;
    QComboBox* m_mode;
    QDoubleSpinBox* m_preamp;
    QCheckBox* m_clipping;
    QLabel* m_progress;
};

} // namespace lyrio
