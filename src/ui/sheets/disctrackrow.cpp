#include "ui/sheets/disctrackrow.h"

#include "cdimport/discrows.h"
#include "ui/controls/palette.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace lyrio {

namespace {

constexpr int spacing = 10;
constexpr int verticalSpace = 4;
constexpr int numberWidth = 24;

} // namespace

DiscTrackRow::DiscTrackRow(QWidget* parent)
    : QWidget(parent)
    , m_include(new QCheckBox(this))
    , m_number(new QLabel(this))
    , m_name(new QLineEdit(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, verticalSpace, 8, verticalSpace);
    row->setSpacing(spacing);
    m_number->setFixedWidth(numberWidth);
    m_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette secondary = m_number->palette();
    secondary.setColor(QPalette::WindowText, WindowPalette::of(appearanceOf(palette())).muted);
    m_number->setPalette(secondary);
    m_name->setFrame(false);
    m_name->setPlaceholderText(QStringLiteral("Track name"));
    m_name->setAccessibleName(QStringLiteral("Track name"));
    // Transparent: the list's rounded background shows through.
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    row->addWidget(m_include);
    row->addWidget(m_number);
    row->addWidget(m_name, 1);

    connect(m_include, &QCheckBox::toggled, this, &DiscTrackRow::includedEdited);
    connect(m_name, &QLineEdit::textEdited, this, &DiscTrackRow::titleEdited);
}

void DiscTrackRow::setRow(const DiscRow& row)
{
    const QString number = QString::number(row.number);
    m_include->setAccessibleName(QStringLiteral("Include track ") % number);
    {
        const QSignalBlocker quiet(m_include);
        m_include->setChecked(row.included);
    }
    m_number->setText(QString::asprintf("%02d", row.number));
    if (m_name->text() != row.title)
        m_name->setText(row.title);
}

} // namespace lyrio
