/*
 * Builds the bar under the library: a row with the visualiser thumbnail, the now-playing lines and
 * the volume, and, laid over its middle, a separate layer holding the status line, the transport
 * buttons and the position. Player signals drive refresh() and refreshVolume(), and the controls
 * call the Player directly, so the bar keeps no playback state of its own. On resize the centre
 * layer is placed first, and the now-playing column is then fitted to the room that layer leaves,
 * because fitNowPlaying reads the layer's x. The bar paints its own opaque background and owns the
 * full-screen visualiser window it opens.
 */
#include "ui/playback/playbackbar.h"

#include "library/player.h"
#include "ui/controls/iconbutton.h"
#include "ui/controls/icons.h"
#include "ui/controls/jumpslider.h"
#include "ui/controls/palette.h"
#include "ui/playback/playbackposition.h"
#include "ui/playback/transportstate.h"
#include "ui/playback/visualizerthumbnail.h"
#include "ui/playback/visualizerwindow.h"
#include "ui/state/librarystate.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lyrio {

namespace {

constexpr int barHeight = 94;
constexpr int leadingSpace = 10;
constexpr int trailingSpace = 23;
constexpr int rowSpacing = 15;
constexpr int nowPlayingWidth = 140;
constexpr int minimumNowPlayingWidth = 40;
constexpr int nowPlayingSpacing = 4;
constexpr int titlePixels = 16;
constexpr int volumeSpacing = 9;
constexpr int volumeWidth = 72;
constexpr qreal speakerSize = 15;
constexpr int centreSpacing = 5;
constexpr int statusPixels = 12;
constexpr int statusHeight = 14;
constexpr qreal statusLetterSpacing = 0.6;
constexpr int transportSpacing = 14;
constexpr qreal smallSymbol = 16;
constexpr qreal playSymbol = 21;
// Slider steps for the volume's 0 to 1 range, so 0.5 is step 500, and a step unit of 1000 / 100 =
// 10 is one percent.
constexpr int volumeSteps = 1000;
// paintEvent draws the window glow at 1 - 0.96 = 0.04 opacity over the solid base.
constexpr qreal backgroundOpacity = 0.96;

// Built once and shared by refresh() and placeholderWidth(), so the width that is measured is the
// width of the text that is shown.
const QString& nothingPlaying()
{
    static const QString text = QStringLiteral("Nothing playing");
    return text;
}

// One line of text: elided to the label's width, the whole text kept as
// what a screen reader reads and, when cut, as the tooltip.
void setLine(QLabel* label, const QString& text)
{
    label->setAccessibleName(text);
    // Elides to the maximum width rather than the current width, which may not be laid out yet;
    // fitNowPlaying changes that maximum and then calls this again.
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->maximumWidth());
    label->setText(shown);
    // An empty tooltip when the whole text fits, so a tooltip appears only for a cut line.
    label->setToolTip(shown == text ? QString() : text);
}

QLabel* makeLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setMaximumWidth(nowPlayingWidth);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

PlaybackBar::PlaybackBar(LibraryState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_player(state.player())
{
    setFixedHeight(barHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Layer 1: thumbnail, what plays, volume.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(leadingSpace, 0, trailingSpace, 0);
    row->setSpacing(rowSpacing);
    m_thumbnail = new VisualizerThumbnail(m_player, this);
    connect(m_thumbnail, &QAbstractButton::clicked, this, &PlaybackBar::showVisualizer);
    row->addWidget(m_thumbnail);

    m_nowPlaying = new QWidget(this);
    m_nowPlaying->setMaximumWidth(nowPlayingWidth);
    auto* column = new QVBoxLayout(m_nowPlaying);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(nowPlayingSpacing);
    m_title = makeLine(m_nowPlaying);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(titlePixels);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->installEventFilter(this);
    m_artist = makeLine(m_nowPlaying);
    m_album = makeLine(m_nowPlaying);
    column->addStretch(1);
    column->addWidget(m_title);
    column->addWidget(m_artist);
    column->addWidget(m_album);
    column->addStretch(1);
    row->addWidget(m_nowPlaying, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);

    auto* volumeRow = new QHBoxLayout;
    volumeRow->setSpacing(volumeSpacing);
    m_speaker = new QLabel(this);
    // A square of ceil(15) + 4 = 19 pixels.
    m_speaker->setFixedSize(qCeil(speakerSize) + 4, qCeil(speakerSize) + 4);
    m_volume = new JumpSlider(this);
    m_volume->setRange(0, volumeSteps);
    // Read as a percentage, moved 5 % per arrow key.
    m_volume->setValueUnit(volumeSteps / 100);
    // Page Up and Page Down move volumeSteps / 10 = 100 steps, which is ten percent.
    m_volume->setSingleStep(volumeSteps / 20);
    m_volume->setPageStep(volumeSteps / 10);
    m_volume->setFixedWidth(volumeWidth);
    m_volume->setAccessibleName(QStringLiteral("Volume"));
    m_volume->setToolTip(QStringLiteral("Volume"));
    m_volume->setFocusPolicy(Qt::TabFocus);
    connect(m_volume, &QSlider::valueChanged, this,
            [this](int value) { m_player.setVolume(double(value) / volumeSteps); });
    volumeRow->addWidget(m_speaker);
    volumeRow->addWidget(m_volume);
    row->addLayout(volumeRow);

    // Layer 2: status, transport and position, centred over the row.
    m_centre = new QWidget(this);
    auto* centre = new QVBoxLayout(m_centre);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(centreSpacing);
    m_status = new QLabel(m_centre);
    m_status->setAlignment(Qt::AlignCenter);
    QFont statusFont = m_status->font();
    statusFont.setPixelSize(statusPixels);
    statusFont.setWeight(QFont::Medium);
    statusFont.setLetterSpacing(QFont::AbsoluteSpacing, statusLetterSpacing);
    m_status->setFont(statusFont);
    // The line's height fits the font's descenders ("Preparing audio…").
    m_status->setFixedHeight(std::max(statusHeight, QFontMetrics(statusFont).height()));
    centre->addWidget(m_status);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(transportSpacing);
    // Starts with an empty label; refresh() sets it from the transport state.
    m_shuffle = new IconButton(QStringLiteral("shuffle"), QString(), smallSymbol, m_centre);
    m_previous = new IconButton(QStringLiteral("backward.end.fill"), QStringLiteral("Previous Track"), smallSymbol,
                                m_centre);
    m_play = new IconButton(QStringLiteral("play.fill"), QStringLiteral("Play"), playSymbol, m_centre);
    m_play->setHighlighted(true);
    m_next = new IconButton(QStringLiteral("forward.end.fill"), QStringLiteral("Next Track"), smallSymbol, m_centre);
    m_repeat = new IconButton(QStringLiteral("repeat"), QStringLiteral("Repeat Queue"), smallSymbol, m_centre);
    // Toggles: screen readers read them as on or off.
    m_shuffle->setCheckable(true);
    m_repeat->setCheckable(true);
    // Both toggles read the player's state and set its opposite, and refresh() mirrors the result
    // through setActive, so the button's own checked state never drives the player.
    connect(m_shuffle, &QAbstractButton::clicked, this, [this] { m_player.setShuffle(!m_player.shuffle()); });
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_player.previous(); });
    connect(m_play, &QAbstractButton::clicked, this, [this] { m_player.toggle(); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_player.next(); });
    connect(m_repeat, &QAbstractButton::clicked, this, [this] { m_player.setRepeatAll(!m_player.repeatAll()); });
    transport->addStretch(1);
    for (IconButton* button : {m_shuffle, m_previous, m_play, m_next, m_repeat})
        transport->addWidget(button, 0, Qt::AlignVCenter);
    transport->addStretch(1);
    centre->addLayout(transport);

    m_position = new PlaybackPosition(m_player, m_centre);
    centre->addWidget(m_position, 0, Qt::AlignHCenter);
    m_centre->adjustSize();

    // All of these rebuild the whole bar through refresh(); volume has its own handler because it
    // only moves the slider.
    for (const auto signal : {&Player::currentChanged, &Player::playingChanged, &Player::selectedChanged,
                              &Player::loadingChanged, &Player::libraryChanged, &Player::namesChanged,
                              &Player::shuffleChanged, &Player::repeatAllChanged})
        connect(&m_player, signal, this, &PlaybackBar::refresh);
    connect(&m_player, &Player::volumeChanged, this, &PlaybackBar::refreshVolume);
    applyColours();
    refresh();
    refreshVolume();
}

PlaybackBar::~PlaybackBar()
{
    // The full-screen window has no parent; it goes with the bar that opened it.
    if (m_visualizerWindow) {
        // Cleared first, because the callback captures this bar and would write its member and
        // reactivate another window.
        m_visualizerWindow->onDismiss = nullptr;
        delete m_visualizerWindow;
    }
}

void PlaybackBar::refresh()
{
    const std::optional<Track>& current = m_player.current();
    // With nothing current, the title shows the placeholder and the artist and album are hidden;
    // their old text stays but is not seen.
    setLine(m_title, current ? m_player.name(NameField::title, *current) : nothingPlaying());
    m_artist->setVisible(current.has_value());
    m_album->setVisible(current.has_value());
    if (current) {
        setLine(m_artist, m_player.name(NameField::artist, *current));
        setLine(m_album, m_player.name(NameField::album, *current));
    }

    const TransportState transport = transportState(m_player);
    m_status->setText(transport.status);
    m_shuffle->setActive(transport.shuffleActive);
    m_shuffle->setLabel(transport.shuffleLabel);
    m_play->setIconName(transport.playIcon);
    m_play->setLabel(transport.playLabel);
    m_play->setEnabled(transport.playEnabled);
    m_repeat->setActive(transport.repeatActive);
}

void PlaybackBar::refreshVolume()
{
    const QSignalBlocker quiet(m_volume);
    // Clamped, then rounded, so 0.4567 becomes step 457. The blocker keeps setValue from calling
    // setVolume again.
    m_volume->setValue(int(std::lround(std::clamp(m_player.volume(), 0.0, 1.0) * volumeSteps)));
}

void PlaybackBar::applyColours()
{
    // Looked up each time, because changeEvent calls this again whenever the palette changes
    // between light and dark.
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    for (QLabel* line : {m_title, m_artist, m_album})
        setTextColour(line, colours.foreground);
    setTextColour(m_status, colours.muted);
    const qreal ratio = devicePixelRatioF();
    // The speaker is rasterised once here, tinted and at the widget's current pixel ratio.
    m_speaker->setPixmap(icons::tinted(QStringLiteral("speaker.wave.2"), QSizeF(speakerSize, speakerSize),
                                       colours.muted, ratio));
    QPalette tint = m_volume->palette();
    tint.setColor(QPalette::Highlight, colours.foreground);
    m_volume->setPalette(tint);
}

void PlaybackBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

bool PlaybackBar::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on the title plays the current track again within the player's track list.
    // The event is consumed even when nothing is current.
    if (watched == m_title && event->type() == QEvent::MouseButtonDblClick) {
        if (const std::optional<Track> current = m_player.current())
            m_player.activateTrack(*current, m_player.tracks());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int PlaybackBar::placeholderWidth() const
{
    // One pixel over the measured advance, so that eliding to this width keeps "Nothing playing"
    // whole.
    return m_title->fontMetrics().horizontalAdvance(nothingPlaying()) + 1;
}

void PlaybackBar::placeCentre()
{
    // The position row takes the width the now-playing column (wide enough
    // for "Nothing playing") and the volume leave on either side of the middle.
    const int middle = width() / 2;
    // The column's right edge is at least 140 pixels from its left and is widened to the
    // placeholder's width. The speaker is mapped into bar coordinates because it sits in a nested
    // layout.
    const int left = m_nowPlaying->x() + std::max(nowPlayingWidth, placeholderWidth()) + rowSpacing;
    const int right = m_speaker->mapTo(this, QPoint()).x() - rowSpacing;
    // The layer is centred, so it gets twice the narrower side. With a middle of 400, a left of
    // 200 and a right of 620, min(200, 220) gives fitWidth(400).
    m_position->fitWidth(2 * std::min(middle - left, right - middle));
    const QSize size = m_centre->sizeHint();
    // Centred on both axes; raise keeps the layer above the row's widgets, which it overlaps.
    m_centre->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                          size.height());
    m_centre->raise();
}

// The column's 140 points were measured for a font in which "Nothing
// playing" fits; the desktop's bold font is wider. Where the centred layer
// leaves room, the column widens to show that text whole, never beyond.
void PlaybackBar::fitNowPlaying()
{
    const int placeholder = placeholderWidth();
    // Depends on placeCentre having already placed the layer.
    const int room = m_centre->x() - rowSpacing - m_nowPlaying->x();
    // Where the centre leaves less than the column's width, the lines are
    // elided within what is left rather than run under the position row.
    const int width = room < nowPlayingWidth ? std::max(room, minimumNowPlayingWidth)
                                             : std::max(nowPlayingWidth, std::min(placeholder, room));
    // An unchanged width skips eliding all three lines again on every resize.
    if (width == m_nowPlaying->maximumWidth())
        return;
    m_nowPlaying->setMaximumWidth(width);
    for (QLabel* line : {m_title, m_artist, m_album}) {
        line->setMaximumWidth(width);
        // The accessible name still holds the whole text, so the line is cut afresh from it rather
        // than from its elided text.
        setLine(line, line->accessibleName());
    }
}

void PlaybackBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCentre();
    // Must follow placeCentre, whose layer position it reads.
    fitNowPlaying();
}

void PlaybackBar::showVisualizer()
{
    // Only one window exists at a time; a second click brings the open one forward.
    if (m_visualizerWindow) {
        m_visualizerWindow->present();
        return;
    }
    QWidget* keyWindow = QApplication::activeWindow();
    // Without an active window there is no screen to choose and no window to return to, so nothing
    // opens.
    if (!keyWindow)
        return;
    QScreen* screen = keyWindow->screen() ? keyWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    auto* visualizer = new VisualizerWindow(screen, m_player);
    // Guarded, so that if the previous window is destroyed while the visualiser is open,
    // dismissing skips reactivating it.
    const QPointer<QWidget> previous = keyWindow;
    visualizer->onDismiss = [this, visualizer, previous] {
        m_visualizerWindow = nullptr;
        // Deferred, because this lambda is stored in the window itself; deleting the window at
        // once would destroy the lambda while it is still running.
        visualizer->deleteLater();
        if (previous) {
            previous->raise();
            previous->activateWindow();
        }
    };
    m_visualizerWindow = visualizer;
    visualizer->present();
}

void PlaybackBar::paintEvent(QPaintEvent* event)
{
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    QPainter painter(this);
    // The base at 96 % over the view beneath is the glow at 4 % over the
    // base. Drawn here, it makes the bar opaque: the position row repaints
    // several times a second, and each would repaint the view beneath too.
    painter.fillRect(event->rect(), colours.base);
    if (const QWidget* beneath = parentWidget()) {
        painter.save();
        // The painter moves into the parent's coordinates, and the glow is computed over the
        // parent's size, so the bar's share of the glow lines up with the glow the view beneath
        // paints.
        painter.translate(-pos());
        painter.setOpacity(1 - backgroundOpacity);
        painter.fillRect(event->rect().translated(pos()), windowGlow(beneath->size(), colours));
        painter.restore();
    }
    QColor line = colours.foreground;
    line.setAlphaF(0.12f);
    // A one-pixel hairline along the top edge, the foreground at 12 % opacity.
    painter.fillRect(QRectF(0, 0, width(), 1), line);
}

} // namespace lyrio
