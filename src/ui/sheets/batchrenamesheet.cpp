/*
 * Builds a small window-modal dialog that asks for one name, titles it after the given field or
 * "Name" when there is none, and returns the text through name() once accepted. Apply is tied to
 * the edit's text, so it can only be pressed while the text holds something other than whitespace.
 */
#include "ui/sheets/batchrenamesheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lyrio {

BatchRenameSheet::BatchRenameSheet(const std::optional<NameField>& field, const QString& name, QWidget* parent)
    : QDialog(parent)
    , m_field(new QLineEdit(name, this))
    , m_apply(new QPushButton(QStringLiteral("Apply"), this))
{
    // With no field, the window title, the heading, the placeholder and the accessible name all
    // fall back to "Name".
    const QString fieldText = field ? storedText(*field) : QStringLiteral("Name");
    setWindowTitle(QStringLiteral("Set ") % fieldText);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(340);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("Set ") % fieldText, this);
    QFont font = title->font();
    font.setPixelSize(13);
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);

    m_field->setPlaceholderText(fieldText);
    m_field->setAccessibleName(fieldText);
    column->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_apply->setDefault(true);
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_apply);
    column->addLayout(buttons);

    // Trimming makes a name of only spaces count as blank. Calling refresh once right after
    // connecting sets the button for the prefilled text, because textChanged fires only on later
    // edits.
    const auto refresh = [this] { m_apply->setEnabled(!m_field->text().trimmed().isEmpty()); };
    connect(m_field, &QLineEdit::textChanged, this, refresh);
    refresh();
    m_field->setFocus(Qt::OtherFocusReason);
}

QString BatchRenameSheet::name() const
{
    // Returns the text as typed, untrimmed, so surrounding spaces reach the caller.
    return m_field->text();
}

} // namespace lyrio
