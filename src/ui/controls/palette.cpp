/*
 * Defines the light and dark window colour sets and derives the rest from them. WindowPalette::of
 * builds each set once and returns a reference to it. widgetPalette maps a set onto Qt palette
 * roles, windowGlow turns its glow colour into a radial gradient sized to a view, and appearanceOf
 * recovers the appearance from the window colour's lightness.
 */
#include "ui/controls/palette.h"

namespace lyrio {

namespace {

// Takes the colour by value and only replaces its alpha, so muted is the foreground at lower
// opacity rather than a separate hue.
QColor withAlpha(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

WindowPalette makeLight()
{
    const QColor foreground = QColor::fromRgbF(0.12f, 0.16f, 0.21f);
    // Positional initialisation follows the field order: foreground, muted, accent, base, glow.
    return {foreground, withAlpha(foreground, 0.72), QColor::fromRgbF(0.06f, 0.43f, 0.59f),
            QColor::fromRgbF(0.98f, 0.985f, 0.99f), QColor::fromRgbF(0.82f, 0.91f, 0.94f, 0.58f)};
}

WindowPalette makeDark()
{
    // The dark base is ink(), the same colour widgetPalette uses for dark HighlightedText.
    return {Qt::white, withAlpha(Qt::white, 0.56), QColor::fromRgbF(0.39f, 0.82f, 1.0f), WindowPalette::ink(),
            QColor::fromRgbF(0.10f, 0.31f, 0.34f, 0.66f)};
}

} // namespace

const WindowPalette& WindowPalette::of(Appearance appearance)
{
    static const WindowPalette light = makeLight();
    static const WindowPalette dark = makeDark();
    return appearance == Appearance::light ? light : dark;
}

QColor WindowPalette::ink()
{
    return QColor::fromRgbF(0.114f, 0.117f, 0.169f);
}

QRadialGradient windowGlow(QSizeF size, const WindowPalette& colours)
{
    // Full strength out to 20 pixels from the centre, then fading to nothing
    // at 650: the stops of a plain radial gradient, which a painter fills
    // faster than one with a focal circle.
    constexpr qreal radius = 650;
    constexpr qreal core = 20;
    QRadialGradient glow(QPointF(size.width() * 0.43, size.height() * 0.48), radius);
    QColor clear = colours.glow;
    clear.setAlpha(0);
    glow.setColorAt(0, colours.glow);
    // A second stop at 20 / 650, about 0.031, holds full strength over the core before the fade
    // begins.
    glow.setColorAt(core / radius, colours.glow);
    glow.setColorAt(1, clear);
    return glow;
}

QPalette widgetPalette(Appearance appearance)
{
    const WindowPalette& colours = WindowPalette::of(appearance);
    const bool dark = appearance == Appearance::dark;
    // Surfaces a step away from the window's base, so fields and menus stand
    // out from the background they sit on.
    const QColor surface = dark ? colours.base.lighter(135) : QColor(Qt::white);
    const QColor button = dark ? colours.base.lighter(160) : QColor::fromRgbF(0.93f, 0.94f, 0.95f);
    const QColor text = dark ? QColor(Qt::white) : colours.foreground;

    QPalette palette;
    palette.setColor(QPalette::Window, colours.base);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, dark ? surface.lighter(110) : colours.base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, colours.muted);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, colours.accent);
    palette.setColor(QPalette::HighlightedText, dark ? WindowPalette::ink() : QColor(Qt::white));
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Link, colours.accent);
    palette.setColor(QPalette::Light, button.lighter(130));
    palette.setColor(QPalette::Midlight, button.lighter(115));
    palette.setColor(QPalette::Mid, button.darker(125));
    palette.setColor(QPalette::Dark, button.darker(160));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Disabled text in the three text roles is white in dark mode and a colour close to the light
    // foreground in light mode, both at alpha 90 of 255, about 35%.
    const QColor disabled = dark ? QColor(255, 255, 255, 90) : QColor(30, 41, 54, 90);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

Appearance appearanceOf(const QPalette& palette)
{
    // Worked through: ink has HSL lightness (0.169 + 0.114) / 2 ≈ 0.14 and the light base about
    // 0.985, so a palette from widgetPalette reads back as the appearance it was built for.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

} // namespace lyrio
