#include "ui/shell/libraryview.h"

#include "library/player.h"
#include "ui/browsing/browsingregion.h"
#include "ui/browsing/browsingview.h"
#include "ui/browsing/dropdecision.h"
#include "ui/browsing/libraryactions.h"
#include "ui/controls/palette.h"
#include "ui/playback/playbackbar.h"
#include "ui/playback/trackspaceshortcut.h"
#include "ui/shell/alertpresenter.h"
#include "ui/shell/dropoverlay.h"
#include "ui/shell/emptylibraryview.h"
#include "ui/shell/fullscreenobserver.h"
#include "ui/shell/librarydialogs.h"
#include "ui/shell/toolbar.h"
#include "ui/state/librarystate.h"
#include "ui/state/playbackspace.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace lyrio {

namespace {

constexpr int toolbarPadding = 22;
constexpr int clockMs = 250;

} // namespace

LibraryView::LibraryView(Player& player, ArtworkLibrary& artwork, MissingArtwork& download, FileReveal& reveal,
    SettingsStore& settings, LibraryServices services, QWidget* parent)
    : QWidget(parent)
    , m_player(player)
    , m_artwork(artwork)
    , m_services(std::move(services))
    , m_state(new LibraryState(player, settings, this))
    , m_actions(new LibraryActions(*m_state, artwork, download, reveal, this))
    , m_dialogs(new LibraryDialogs(*m_state, *m_actions, this))
{
    setAcceptDrops(true);
    setMinimumSize(670, 515);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    ToolbarActions toolbarActions;
    toolbarActions.chooseFiles = m_services.chooseFiles;
    toolbarActions.appendBatchItems = [this](QMenu& menu) {
        m_actions->appendBatchActions(
            menu, m_actions->batchTracks(), m_state->displaysAlbums() && !m_state->showTrackList());
    };
    m_toolbar = new Toolbar(*m_state, toolbarActions, this);
    m_toolbar->setContentsMargins(toolbarPadding, 0, toolbarPadding, 0);
    stack->addWidget(m_toolbar);

    m_discLine = new QWidget(this);
    auto* discColumn = new QVBoxLayout(m_discLine);
    discColumn->setContentsMargins(26, 0, 26, 8);
    discColumn->setSpacing(4);
    m_discLabel = new QLabel(m_discLine);
    m_discBar = new QProgressBar(m_discLine);
    m_discBar->setTextVisible(false);
    m_discBar->setFixedHeight(6);
    discColumn->addWidget(m_discLabel);
    discColumn->addWidget(m_discBar);
    stack->addWidget(m_discLine);

    m_content = new QStackedWidget(this);
    m_empty = new EmptyLibraryView(
        [this] {
            if (m_services.chooseFiles)
                m_services.chooseFiles();
        },
        m_content);
    m_noMatch = new NoMatchView([this] { m_player.setQuery(QString()); }, m_content);
    m_browsing = new BrowsingRegion(*m_state, artwork, m_actions->browsingActions(), m_content);
    m_waiting = new QWidget(m_content);
    m_content->addWidget(m_waiting);
    m_content->addWidget(m_empty);
    m_content->addWidget(m_noMatch);
    m_content->addWidget(m_browsing);
    stack->addWidget(m_content, 1);

    m_playbackBar = new PlaybackBar(*m_state, this);
    stack->addWidget(m_playbackBar);

    // Hidden from view and from screen readers: the Delete command of the
    // selection, which the menus also offer.
    auto* deleteSelection = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), this);
    connect(deleteSelection, &QShortcut::activated, m_actions, &LibraryActions::deleteSelection);

    m_dropOverlay = new DropOverlay(this);
    m_alerts = new AlertPresenter(player, this);

    for (const auto signal :
        { &Player::libraryChanged, &Player::queryChanged, &Player::namesChanged, &Player::importingChanged })
        connect(&player, signal, this, &LibraryView::chooseContent);
    connect(&player, &Player::discProgressChanged, this, &LibraryView::refreshDiscProgress);
    connect(m_state, &LibraryState::droppingChanged, this, [this] {
        m_dropOverlay->setVisible(m_state->dropping() || m_state->gridDropping());
        m_dropOverlay->raise();
    });
    connect(m_state, &LibraryState::fullScreenChanged, this, &LibraryView::applyFullScreenPadding);
    // A closed search hands the keyboard back to the content rather than to
    // the button beside the field, which the next space would press.
    connect(m_state, &LibraryState::searchingChanged, this, [this] {
        const QWidget* focus = window()->focusWidget();
        if (!m_state->searching() && (!focus || m_toolbar->isAncestorOf(focus)))
            focusContent();
    });

    chooseContent();
    refreshDiscProgress();
    applyFullScreenPadding();
    // The position follows the sound only while there is sound: paused or
    // idle, the clock would wake the process for nothing.
    connect(&player, &Player::playingChanged, this, &LibraryView::followPlaying);
    followPlaying();
}

void LibraryView::followPlaying()
{
    // Minimised or hidden, nothing shows the position, and the sound plays
    // on without the clock: it would only wake the process. Back in sight,
    // the position catches up at once.
    const QWidget* top = window();
    if (!m_player.playing() || !top->isVisible() || top->isMinimized()) {
        m_clock.stop();
        return;
    }
    if (m_clock.isActive())
        return;
    m_clock.start(clockMs, Qt::PreciseTimer, this);
    m_player.tick();
}

bool LibraryView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window()
        && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show
            || event->type() == QEvent::Hide))
        followPlaying();
    return QWidget::eventFilter(watched, event);
}

LibraryView::~LibraryView()
{
    // The state and actions were made first, so as children they would go
    // first too; take the widgets, which refer to them, down before. An open
    // inline rename saves on its way out, and the change it makes must not
    // come back to this view's half-gone widgets.
    disconnect(&m_player, nullptr, this, nullptr);
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

QWidget* LibraryView::currentContent() const
{
    return m_content->currentWidget();
}

void LibraryView::chooseContent()
{
    // While the saved library comes back, an empty listing is only one not
    // yet filled: the window's background says so, not a false "No music".
    if (m_player.library().isEmpty())
        m_content->setCurrentWidget(m_player.restoring() ? m_waiting : m_empty);
    else if (m_player.tracks().isEmpty())
        m_content->setCurrentWidget(m_player.restoring() ? m_waiting : m_noMatch);
    else
        m_content->setCurrentWidget(m_browsing);
    // The library arriving after the start finds the keyboard with the window.
    if (window()->focusWidget() == this && m_content->currentWidget() == m_browsing)
        focusContent();
}

void LibraryView::refreshDiscProgress()
{
    const auto& progress = m_player.discProgress();
    m_discLine->setVisible(progress.has_value());
    if (!progress)
        return;
    const QString text = QStringLiteral("Importing CD · ") % QString::number(progress->completed)
        % QStringLiteral(" of ") % QString::number(progress->total) % QStringLiteral(" tracks processed");
    m_discLabel->setText(text);
    m_discBar->setAccessibleName(text);
    m_discBar->setRange(0, qMax(progress->total, 1));
    m_discBar->setValue(qBound(0, progress->completed, qMax(progress->total, 1)));
}

void LibraryView::applyFullScreenPadding()
{
    layout()->setContentsMargins(0, m_state->libraryFullScreen() ? 52 : 8, 0, 0);
}

void LibraryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_fullScreen && window()) {
        window()->installEventFilter(this);
        m_fullScreen = new FullScreenObserver(window(), this);
        connect(m_fullScreen, &FullScreenObserver::fullScreenChanged, m_state, &LibraryState::setLibraryFullScreen);
        m_state->setLibraryFullScreen(m_fullScreen->fullScreen());
        m_space = new TrackSpaceShortcut(
            window(), [this](bool isRepeat) { return handlePlaybackSpace(*m_state, isRepeat); }, this);
        // Qt would give the first button of the tab chain the focus.
        focusContent();
    }
    followPlaying();
}

void LibraryView::focusContent()
{
    BrowsingView* view = m_content->currentWidget() == m_browsing ? m_browsing->view() : nullptr;
    if (view)
        view->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void LibraryView::keyPressEvent(QKeyEvent* event)
{
    // What the focused control left unused: outside text fields these leave
    // an open album, as Ctrl+Up does.
    const bool leaves
        = event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Backspace);
    if (leaves && m_state->selectedAlbum()) {
        m_state->setSelectedAlbum(std::nullopt);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<QWidget*> LibraryView::tabChain() const
{
    const auto inReadingOrder = [this](const QWidget* area) {
        QList<QWidget*> widgets;
        for (QWidget* widget : area->findChildren<QWidget*>()) {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(window()) && widget->isEnabled())
                widgets.append(widget);
        }
        std::stable_sort(widgets.begin(), widgets.end(), [this](const QWidget* a, const QWidget* b) {
            const QPoint pa = a->mapTo(window(), QPoint());
            const QPoint pb = b->mapTo(window(), QPoint());
            return std::pair(pa.x(), pa.y()) < std::pair(pb.x(), pb.y());
        });
        return widgets;
    };
    QList<QWidget*> chain = inReadingOrder(m_toolbar);
    if (m_content->currentWidget() == m_browsing && m_browsing->view())
        chain.append(m_browsing->view());
    chain.append(inReadingOrder(m_playbackBar));
    return chain;
}

bool LibraryView::focusNextPrevChild(bool next)
{
    const QList<QWidget*> chain = tabChain();
    if (chain.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const qsizetype at = chain.indexOf(window()->focusWidget());
    const qsizetype count = chain.size();
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void LibraryView::paintEvent(QPaintEvent*)
{
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    QPainter painter(this);
    painter.fillRect(rect(), colours.base);
    painter.fillRect(rect(), windowGlow(size(), colours));
}

void LibraryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_dropOverlay->setGeometry(rect());
}

namespace {

// Where a press may start a window move: empty space, not a label, a field
// or a control (presses on those come up here when they leave them unused).
bool isBackground(const QWidget* widget)
{
    return !widget
        || (widget->focusPolicy() == Qt::NoFocus && !qobject_cast<const QLabel*>(widget)
            && !qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QAbstractSlider*>(widget));
}

} // namespace

void LibraryView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_state->requestRenameEnd();
        if (isBackground(childAt(event->position().toPoint())))
            m_movePress = event->globalPosition();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LibraryView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_movePress || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF travelled = event->globalPosition() - *m_movePress;
    if (travelled.manhattanLength() < QApplication::startDragDistance())
        return;
    m_movePress.reset();
    if (window()->windowHandle() && !window()->isFullScreen())
        window()->windowHandle()->startSystemMove();
}

void LibraryView::mouseReleaseEvent(QMouseEvent* event)
{
    m_movePress.reset();
    QWidget::mouseReleaseEvent(event);
}

void LibraryView::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedFileUrls(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_state->setDropping(true);
}

void LibraryView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_state->setDropping(false);
    QWidget::dragLeaveEvent(event);
}

void LibraryView::dropEvent(QDropEvent* event)
{
    m_state->setDropping(false);
    if (m_actions->receiveFiles(droppedFileUrls(event->mimeData()), std::nullopt))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LibraryView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_clock.timerId())
        m_player.tick();
    else
        QWidget::timerEvent(event);
}

} // namespace lyrio
