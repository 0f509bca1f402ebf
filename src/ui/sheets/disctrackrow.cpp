/*
 * Draws one line of the CD track list: an include box, a two-digit track number, an editable title
 * and, once reading begins, a small progress text coloured by outcome. setRow loads a track's
 * choices without echoing them as edits. setProgress shows or hides the reading state. The row's
 * own signals carry only user edits back to the sheet.
 */
#include "ui/sheets/disctrackrow.h"

#include "cdimport/discrows.h"
#include "ui/controls/palette.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace lyrio {

namespace {

constexpr int spacing = 10;
constexpr int verticalSpace = 4;
constexpr int numberWidth = 24;
constexpr int progressPixels = 11;

// Three outcome tones, one for each colour the progress text can take.
enum class Tone { plain, good, bad };

// A verified copy reads in green, a failed or mismatching one in red; the
// rest in the secondary colour.
QColor toneColour(Tone tone, Appearance appearance)
{
    const bool dark = appearance == Appearance::dark;
    switch (tone) {
    case Tone::good:
        return dark ? QColor(0x56, 0xd3, 0x64) : QColor(0x1a, 0x7f, 0x37);
    case Tone::bad:
        return dark ? QColor(0xff, 0x7b, 0x72) : QColor(0xc6, 0x28, 0x28);
    case Tone::plain:
        break;
    }
    return WindowPalette::of(appearance).muted;
}

// Failure wins over everything else, and without an AccurateRip answer the tone stays plain. An
// accurate match is good only if its reads were not flagged; a mismatch is bad, and any other
// result is plain.
Tone toneOf(const DiscTrackProgress& progress)
{
    if (progress.step == DiscTrackStep::failed)
        return Tone::bad;
    if (!progress.accurateRip)
        return Tone::plain;
    switch (progress.accurateRip->result) {
    case AccurateRipResult::accurate:
        return progress.flagged ? Tone::plain : Tone::good;
    case AccurateRipResult::mismatch:
        return Tone::bad;
    default:
        return Tone::plain;
    }
}

// The verdict once the database was asked, else the step.
QString progressText(const DiscTrackProgress& progress)
{
    const QString verdict = progress.verdictText();
    // A failed track always shows its step text even if a verdict exists, and its error goes to
    // the tooltip.
    return verdict.isEmpty() || progress.step == DiscTrackStep::failed ? stepText(progress.step) : verdict;
}

// What the line leaves out: why a track failed, or that no two reads agreed.
QString progressDetail(const DiscTrackProgress& progress)
{
    if (progress.step == DiscTrackStep::failed)
        return progress.error;
    if (progress.flagged)
        return QStringLiteral("No two reads of this track agreed.");
    return {};
}

} // namespace

DiscTrackRow::DiscTrackRow(QWidget* parent)
    : QWidget(parent)
    , m_include(new QCheckBox(this))
    , m_number(new QLabel(this))
    , m_name(new QLineEdit(this))
    , m_progress(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, verticalSpace, 8, verticalSpace);
    row->setSpacing(spacing);
    m_number->setFixedWidth(numberWidth);
    m_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = m_progress->font();
    small.setPixelSize(progressPixels);
    m_progress->setFont(small);
    m_progress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Hidden until setProgress receives a value, so rows in the review phase show no empty column.
    m_progress->hide();
    m_name->setFrame(false);
    m_name->setPlaceholderText(QStringLiteral("Track name"));
    m_name->setAccessibleName(QStringLiteral("Track name"));
    // Transparent: the list's rounded background shows through.
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    row->addWidget(m_include);
    row->addWidget(m_number);
    row->addWidget(m_name, 1);
    row->addWidget(m_progress);
    applyColours();

    connect(m_include, &QCheckBox::toggled, this, &DiscTrackRow::includedEdited);
    connect(m_name, &QLineEdit::textEdited, this, &DiscTrackRow::titleEdited);
}

void DiscTrackRow::setProgress(const std::optional<DiscTrackProgress>& progress)
{
    // The progress is kept so that applyColours can pick the tone again on a palette change.
    m_shown = progress;
    m_progress->setVisible(progress.has_value());
    if (!progress)
        return;
    m_progress->setText(progressText(*progress));
    const QString detail = progressDetail(*progress);
    m_progress->setToolTip(detail);
    m_progress->setAccessibleDescription(detail);
    applyColours();
}

void DiscTrackRow::applyColours()
{
    const Appearance appearance = appearanceOf(palette());
    QPalette secondary = m_number->palette();
    secondary.setColor(QPalette::WindowText, WindowPalette::of(appearance).muted);
    m_number->setPalette(secondary);
    QPalette toned = m_progress->palette();
    toned.setColor(QPalette::WindowText, toneColour(m_shown ? toneOf(*m_shown) : Tone::plain, appearance));
    m_progress->setPalette(toned);
}

void DiscTrackRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void DiscTrackRow::setRow(const DiscRow& row)
{
    const QString number = QString::number(row.number);
    m_include->setAccessibleName(QStringLiteral("Include track ") % number);
    {
        // Blocked so that loading the included state does not emit includedEdited back into the
        // logic.
        const QSignalBlocker quiet(m_include);
        m_include->setChecked(row.included);
    }
    // %02d pads to two digits: track 7 shows as "07" and track 12 as "12".
    m_number->setText(QString::asprintf("%02d", row.number));
    // Set only when different, so a title being typed keeps its cursor when the sheet reloads the
    // row.
    if (m_name->text() != row.title)
        m_name->setText(row.title);
}

} // namespace lyrio
