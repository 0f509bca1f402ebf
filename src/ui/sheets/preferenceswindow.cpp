/*
 * Lays out a Preferences dialog from a list of sections. Each section is stacked under a bold
 * title label taken from the section, with a Close button at the bottom. The window holds no
 * settings of its own; it reparents the sections it is given, and sections() finds them again as
 * its direct children.
 */
#include "ui/sheets/preferenceswindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace lyrio {

namespace {

constexpr int margin = 22;
constexpr int sectionSpacing = 18;
constexpr int titleSpacing = 8;
constexpr int headlinePixels = 13;
constexpr int leastWidth = 420;

} // namespace

PreferencesSection::PreferencesSection(QString title, QWidget* parent)
    : QWidget(parent)
    , m_title(std::move(title))
{
    // The title doubles as the accessible name, so a screen reader announces the section by the
    // same headline that is shown on screen.
    setAccessibleName(m_title);
}

PreferencesWindow::PreferencesWindow(const QList<PreferencesSection*>& sections, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Preferences"));
    setMinimumWidth(leastWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(sectionSpacing);
    for (PreferencesSection* section : sections) {
        auto* part = new QVBoxLayout;
        part->setSpacing(titleSpacing);
        auto* title = new QLabel(section->title(), this);
        QFont headline = title->font();
        headline.setPixelSize(headlinePixels);
        headline.setBold(true);
        title->setFont(headline);
        part->addWidget(title);
        // part is not yet attached to the dialog when the section is added to it, so this explicit
        // setParent is what makes the dialog own the section now.
        section->setParent(this);
        part->addWidget(section);
        column->addLayout(part);
    }
    // The stretch takes any spare height, keeping the sections packed at the top and Close at the
    // bottom.
    column->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    column->addWidget(buttons);
}

QList<PreferencesSection*> PreferencesWindow::sections() const
{
    // The title labels are also direct children, but the type filter returns only the sections.
    return findChildren<PreferencesSection*>(Qt::FindDirectChildrenOnly);
}

} // namespace lyrio
