#include "ui/playback/playbackposition.h"

#include "library/player.h"
#include "ui/controls/palette.h"
#include "ui/playback/transportstate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace lyrio {

namespace {

constexpr int spacing = 9;
constexpr int timeWidth = 38;
constexpr int minimumSliderWidth = 137;
// Wider, one pixel of a long track is still some seconds; past this the
// row would outgrow the transport it sits under by too much to read as one.
constexpr int maximumSliderWidth = 480;
constexpr int millisecondsPerSecond = 1000;
constexpr int keyStepMilliseconds = 5 * millisecondsPerSecond;
constexpr int pageStepMilliseconds = 30 * millisecondsPerSecond;
constexpr int fontPixels = 11;
constexpr double minimumRange = 0.01;

int milliseconds(double seconds)
{
    return int(std::lround(std::clamp(seconds, 0.0, 2'000'000.0) * 1000));
}

} // namespace

PlaybackPosition::PlaybackPosition(Player& player, QWidget* parent)
    : QWidget(parent)
    , m_player(player)
    , m_elapsed(new QLabel(this))
    , m_slider(new PositionSlider(this))
    , m_duration(new QLabel(this))
{
    QFont font = this->font();
    font.setPixelSize(fontPixels);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    // A label of fixed size takes a new text without asking the whole
    // window for a new layout, as the elapsed time does every second.
    const QSize timeSize(timeWidth, fontMetrics().height());
    m_elapsed->setFixedSize(timeSize);
    m_elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_duration->setFixedSize(timeSize);
    m_duration->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_slider->setFixedWidth(minimumSliderWidth);
    m_slider->setAccessibleName(QStringLiteral("Playback Position"));
    m_slider->setValueUnit(millisecondsPerSecond);
    m_slider->setSingleStep(keyStepMilliseconds);
    m_slider->setPageStep(pageStepMilliseconds);
    m_slider->setFocusPolicy(Qt::TabFocus);
    row->addWidget(m_elapsed);
    row->addWidget(m_slider);
    row->addWidget(m_duration);

    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_updating)
            m_player.seek(value / 1000.0);
    });
    connect(&player.progress(), &PlaybackProgress::elapsedChanged, this, &PlaybackPosition::refreshPosition);
    for (const auto signal : {&Player::durationChanged, &Player::currentChanged, &Player::loadingChanged})
        connect(&player, signal, this, &PlaybackPosition::refreshTrack);
    applyColours();
    refreshTrack();
}

void PlaybackPosition::fitWidth(int room)
{
    const int slider = std::clamp(room - 2 * (timeWidth + spacing), minimumSliderWidth, maximumSliderWidth);
    if (slider == m_slider->width())
        return;
    m_slider->setFixedWidth(slider);
    // The bar reads this row's size at once, not after the next layout pass.
    updateGeometry();
}

QString PlaybackPosition::elapsedText() const
{
    return m_elapsed->text();
}

QString PlaybackPosition::durationText() const
{
    return m_duration->text();
}

void PlaybackPosition::refreshPosition()
{
    const QString elapsed = timeText(m_player.elapsed());
    if (m_elapsed->text() != elapsed)
        m_elapsed->setText(elapsed);
    // The user's drag wins over the clock until the thumb is released.
    if (m_slider->isSliderDown())
        return;
    m_updating = true;
    m_slider->setValue(milliseconds(m_player.elapsed()));
    m_updating = false;
}

void PlaybackPosition::refreshTrack()
{
    m_updating = true;
    m_slider->setRange(0, milliseconds(std::max(m_player.duration(), minimumRange)));
    m_updating = false;
    m_slider->setEnabled(m_player.current().has_value() && !m_player.loading());
    m_duration->setText(timeText(m_player.duration()));
    refreshPosition();
}

void PlaybackPosition::applyColours()
{
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    for (QLabel* label : {m_elapsed, m_duration}) {
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, colours.muted);
        label->setPalette(text);
    }
    QPalette tint = m_slider->palette();
    tint.setColor(QPalette::Highlight, colours.foreground);
    m_slider->setPalette(tint);
}

void PlaybackPosition::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

} // namespace lyrio
