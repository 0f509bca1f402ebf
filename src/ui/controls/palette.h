#pragma once

#include <QColor>
#include <QPalette>
#include <QRadialGradient>
#include <QSizeF>

namespace lyrio {

// The two looks of the window.
enum class Appearance { light, dark };

// The window's own colours for one appearance. Paint code reads colours
// from here only.
struct WindowPalette {
    QColor foreground; // default text and icons; alphabet letters
    QColor muted; // secondary text and icons
    QColor accent; // selection, drop and focus highlights
    QColor base; // window background, list header background
    QColor glow; // the radial glow behind the content

    [[nodiscard]] static const WindowPalette& of(Appearance appearance);
    // The dark background colour.
    [[nodiscard]] static QColor ink();
};

// The glow behind the content of a view of `size` that fills the window,
// placed by the view's size: the menu bar above the view makes too small a
// difference to matter.
[[nodiscard]] QRadialGradient windowGlow(QSizeF size, const WindowPalette& colours);

// The Qt palette the widgets of one appearance use (menus, dialogs, fields,
// tooltips), built around the window colours.
[[nodiscard]] QPalette widgetPalette(Appearance appearance);

// The appearance a widget currently shows, read off its palette.
[[nodiscard]] Appearance appearanceOf(const QPalette& palette);

} // namespace lyrio
