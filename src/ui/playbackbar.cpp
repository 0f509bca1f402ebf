/*
 * The bottom strip shows the current title and a highlighted play/pause button that toggles the
 * player. refresh() re-reads the Player when any of six signals fires, and once at construction,
 * so the label, icon and enablement never lag. paintEvent fills a nearly opaque base colour and
 * draws a faint 1 px rule along the top edge.
 */
#include "ui/playbackbar.h"

#include "library/player.h"
#include "ui/iconbutton.h"
#include "ui/librarystate.h"
#include "ui/palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace lyrio {

PlaybackBar::PlaybackBar(LibraryState& state, QWidget* parent)
    : QWidget(parent)
    , m_player(state.player())
    , m_title(new QLabel(this))
    , m_play(new IconButton(QStringLiteral("play.fill"), QStringLiteral("Play"), 21, this))
{
    setFixedHeight(94);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(25, 0, 23, 0);
    QFont font = m_title->font();
    font.setPixelSize(16);
    font.setBold(true);
    m_title->setFont(font);
    row->addWidget(m_title, 1);
    m_play->setHighlighted(true);
    // The button toggles the player instead of choosing play or pause, so its icon only mirrors
    // transportShowsPause.
    connect(m_play, &QAbstractButton::clicked, this, [this] { m_player.toggle(); });
    row->addWidget(m_play);
    row->addStretch(1);
    for (const auto signal : {&Player::currentChanged, &Player::playingChanged, &Player::selectedChanged,
                              &Player::loadingChanged, &Player::libraryChanged, &Player::namesChanged})
        connect(&m_player, signal, this, &PlaybackBar::refresh);
    refresh();
}

void PlaybackBar::refresh()
{
    const auto& current = m_player.current();
    m_title->setText(current ? m_player.name(NameField::title, *current) : QStringLiteral("Nothing playing"));
    const bool pause = m_player.transportShowsPause();
    m_play->setIconName(pause ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    m_play->setLabel(pause ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // Disabled while loading with nothing selected, and whenever the library is empty. Loading
    // with a selection keeps it enabled.
    m_play->setEnabled(!(m_player.loading() && !m_player.selected()) && !m_player.library().isEmpty());
}

void PlaybackBar::paintEvent(QPaintEvent*)
{
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    QPainter painter(this);
    QColor background = colours.base;
    // 96 % opaque, so what lies behind the bar shows faintly through it.
    background.setAlphaF(0.96f);
    painter.fillRect(rect(), background);
    QColor line = colours.foreground;
    line.setAlphaF(0.12f);
    painter.fillRect(QRectF(0, 0, width(), 1), line);
}

} // namespace lyrio
