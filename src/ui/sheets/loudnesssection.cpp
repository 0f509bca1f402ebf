/*
 * Binds three controls to LoudnessSettings and a status line to LoudnessLibrary. User edits go
 * straight to the settings through the controls' signals. Every settings change and every analysis
 * progress update calls refresh(), which rewrites all controls from the stored values with their
 * signals blocked, so nothing loops back into the settings.
 */
#include "ui/sheets/loudnesssection.h"

#include "loudness/loudnesslibrary.h"
#include "loudness/loudnesssettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace lyrio {

namespace {

// Order matters: combo box row i stands for modes[i], both when the box is filled and when the
// chosen index is written back.
constexpr LoudnessMode modes[] = {LoudnessMode::off, LoudnessMode::track, LoudnessMode::album, LoudnessMode::automatic};
constexpr double preampStep = 0.5;

} // namespace

LoudnessSection::LoudnessSection(LoudnessSettings& settings, LoudnessLibrary& library, QWidget* parent)
    : PreferencesSection(QStringLiteral("Loudness"), parent)
    , m_settings(settings)
    , m_library(library)
    , m_mode(new QComboBox(this))
    , m_preamp(new QDoubleSpinBox(this))
    , m_clipping(new QCheckBox(QStringLiteral("Prevent clipping"), this))
    , m_progress(new QLabel(this))
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    for (const LoudnessMode mode : modes)
        m_mode->addItem(storedText(mode));
    m_mode->setAccessibleName(QStringLiteral("Equal loudness"));
    form->addRow(QStringLiteral("Equal loudness:"), m_mode);
    // The pre-amp runs from -6 to 12 dB in 0.5 dB steps, shown with one decimal.
    m_preamp->setRange(-6, 12);
    m_preamp->setSingleStep(preampStep);
    m_preamp->setDecimals(1);
    m_preamp->setSuffix(QStringLiteral(" dB"));
    m_preamp->setAccessibleName(QStringLiteral("Pre-amp"));
    form->addRow(QStringLiteral("Pre-amp:"), m_preamp);
    form->addRow(QString(), m_clipping);
    m_progress->setForegroundRole(QPalette::PlaceholderText);
    form->addRow(QString(), m_progress);

    connect(m_mode, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box with no current item reports -1, which must not index the array.
        if (index >= 0)
            m_settings.setMode(modes[index]);
    });
    connect(m_preamp, &QDoubleSpinBox::valueChanged, this, [this](double value) { m_settings.setPreamp(value); });
    connect(m_clipping, &QCheckBox::toggled, this, [this](bool on) { m_settings.setPreventClipping(on); });
    connect(&m_settings, &LoudnessSettings::changed, this, &LoudnessSection::refresh);
    connect(&m_library, &LoudnessLibrary::progressChanged, this, &LoudnessSection::refresh);
    refresh();
}

void LoudnessSection::refresh()
{
    const QSignalBlocker quietMode(m_mode);
    const QSignalBlocker quietPreamp(m_preamp);
    const QSignalBlocker quietClipping(m_clipping);
    // Selects by text, which depends on storedText returning the same string that was used when
    // the item was added.
    m_mode->setCurrentText(storedText(m_settings.mode()));
    m_preamp->setValue(m_settings.preamp());
    m_clipping->setChecked(m_settings.preventClipping());
    m_progress->setText(m_library.progressText());
    // An empty progress text hides the line, so it shows only while the library has something to
    // report.
    m_progress->setVisible(!m_progress->text().isEmpty());
}

} // namespace lyrio
