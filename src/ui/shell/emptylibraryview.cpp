/*
 * Provides two placeholder views for the library area. EmptyLibraryView centres a cover
 * placeholder, a title, a hint and a styled "Add Music…" button that runs the given callback.
 * NoMatchView centres a search symbol, a line of text and "Clear Search", which runs its own
 * callback. Equal stretches above and below keep each group vertically centred. NoMatchView holds
 * its symbol as a prepainted pixmap, so it repaints that pixmap whenever the palette changes.
 */
#include "ui/shell/emptylibraryview.h"

#include "ui/browsing/cover.h"
#include "ui/controls/icons.h"
#include "ui/controls/palette.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lyrio {

namespace {

// Makes a centred, wrapping label at a fixed pixel size and weight, the text style both views
// share.
QLabel* textLabel(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

EmptyLibraryView::EmptyLibraryView(std::function<void()> chooseFiles, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(15);
    column->addStretch(1);
    column->addWidget(new Cover(146, this), 0, Qt::AlignHCenter);
    auto* title = textLabel(QStringLiteral("No music in your library"), 17, QFont::Bold, this);
    // The top margin adds 8 pixels between the cover and the title on top of the layout's 15-pixel
    // spacing.
    title->setContentsMargins(0, 8, 0, 0);
    column->addWidget(title);
    auto* hint = textLabel(QStringLiteral("Drop tracks or folders here to build your library."), 13, QFont::Normal, this);
    hint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(hint);
    auto* add = new QPushButton(QStringLiteral("Add Music…"), this);
    // The object name scopes the style sheet below to this one button.
    add->setObjectName(QStringLiteral("prominent"));
    // A prominent bordered button in the large control size, tinted.
    add->setStyleSheet(QStringLiteral(
        "QPushButton#prominent { background: rgb(64, 102, 133); color: white; border: none; border-radius: 7px;"
        " padding: 7px 18px; font-size: 15px; }"
        "QPushButton#prominent:hover { background: rgb(74, 115, 148); }"
        "QPushButton#prominent:pressed { background: rgb(52, 86, 112); }"
        "QPushButton#prominent:focus { outline: none; border: 2px solid palette(highlight); }"));
    add->setCursor(Qt::PointingHandCursor);
    // The callback is captured by value, so the button keeps its own copy for as long as the
    // connection lasts.
    connect(add, &QPushButton::clicked, this, [chooseFiles] { chooseFiles(); });
    column->addWidget(add, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

NoMatchView::NoMatchView(std::function<void()> clearSearch, QWidget* parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch(1);
    m_symbol->setAlignment(Qt::AlignCenter);
    // The symbol is only a pixmap with no text, so the accessible name tells a screen reader what
    // it shows.
    m_symbol->setAccessibleName(QStringLiteral("Search"));
    column->addWidget(m_symbol);
    column->addWidget(textLabel(QStringLiteral("No matching tracks"), 15, QFont::DemiBold, this));
    auto* clear = new QPushButton(QStringLiteral("Clear Search"), this);
    connect(clear, &QPushButton::clicked, this, [clearSearch] { clearSearch(); });
    column->addWidget(clear, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Paints the symbol once now; later palette changes arrive through changeEvent.
    paintSymbol();
}

void NoMatchView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintSymbol();
}

void NoMatchView::paintSymbol()
{
    const QColor muted = WindowPalette::of(appearanceOf(palette())).muted;
    // Passing the device pixel ratio keeps the 30x30 symbol sharp on high-density screens.
    m_symbol->setPixmap(icons::tinted(QStringLiteral("magnifyingglass"), QSizeF(30, 30), muted, devicePixelRatioF()));
}

} // namespace lyrio
