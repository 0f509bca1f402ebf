/*
 * Shows and edits the Player's addFlacAndOpus setting through one checkbox with a note under it.
 * Toggling writes to the Player straight away, and the Player's change signal writes back into the
 * box, so the two stay in step whichever side changes.
 */
#include "ui/sheets/formatssection.h"

#include "library/player.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace lyrio {

FormatsSection::FormatsSection(Player& player, QWidget* parent)
    : PreferencesSection(QStringLiteral("File Formats"), parent)
    , m_player(player)
    , m_flacAndOpus(new QCheckBox(QStringLiteral("Also add FLAC and Opus files"), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_flacAndOpus);
    auto* note = new QLabel(
        QStringLiteral("Audio CDs can then be imported as FLAC too. Turning this off keeps the files already added."),
        this);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(note);

    m_flacAndOpus->setChecked(m_player.addFlacAndOpus());
    connect(m_flacAndOpus, &QCheckBox::toggled, this, [this](bool on) { m_player.setAddFlacAndOpus(on); });
    connect(&m_player, &Player::addFlacAndOpusChanged, this, [this] {
        // Blocking the box's signals keeps this update from firing toggled and calling
        // setAddFlacAndOpus again with the value just read.
        const QSignalBlocker quiet(m_flacAndOpus);
        m_flacAndOpus->setChecked(m_player.addFlacAndOpus());
    });
}

} // namespace lyrio
