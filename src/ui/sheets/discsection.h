#pragma once

#include "ui/sheets/preferenceswindow.h"

class QSpinBox;

namespace lyrio {

class SettingsStore;

// The Preferences window's audio CD reading: the drive's read offset in
// samples, which the user looks up once for their drive and enters here
// (the lists of known drives are not reachable offline). Saved as it
// changes; the store must outlive the section.
class DiscSection : public PreferencesSection {
    Q_OBJECT

public:
    explicit DiscSection(SettingsStore& settings, QWidget* parent = nullptr);

    [[nodiscard]] QSpinBox* offsetBox() const { return m_offset; }

private:
    SettingsStore& m_settings;
    QSpinBox* m_offset;
};

} // namespace lyrio
