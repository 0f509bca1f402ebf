/*
 * Builds the preferences section for a drive's read offset: one spin box, bounded to plus or minus
 * DiscSettings::largestReadOffset, loaded from the settings store and written back under
 * readOffsetKey on every change.
 */
#include "ui/sheets/discsection.h"

#include "cdimport/discsettings.h"
#include "platform/settingsstore.h"

#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

namespace lyrio {

DiscSection::DiscSection(SettingsStore& settings, QWidget* parent)
    : PreferencesSection(QStringLiteral("Audio CDs"), parent)
    , m_settings(settings)
    , m_offset(new QSpinBox(this))
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    m_offset->setRange(-DiscSettings::largestReadOffset, DiscSettings::largestReadOffset);
    m_offset->setSuffix(QStringLiteral(" samples"));
    m_offset->setAccessibleName(QStringLiteral("Drive read offset"));
    // Set before the connection below, so loading the stored value does not write it straight
    // back.
    m_offset->setValue(DiscSettings::read(m_settings).readOffset);
    form->addRow(QStringLiteral("Drive read offset:"), m_offset);
    auto* hint = new QLabel(
        QStringLiteral("Find your drive’s model in AccurateRip’s list of drive offsets and enter its offset here. "
                       "Disc images are read without one."),
        this);
    hint->setWordWrap(true);
    // The hint uses the placeholder text colour so it reads as secondary.
    hint->setForegroundRole(QPalette::PlaceholderText);
    form->addRow(QString(), hint);
    connect(m_offset, &QSpinBox::valueChanged, this,
        [this](int value) { m_settings.setNumber(DiscSettings::readOffsetKey(), value); });
}

} // namespace lyrio
