#pragma once

#include <functional>

class QWidget;

namespace lyrio {

// Calls `then` once, on the main thread, right after the widget's first
// paint has been handled (the next turn of the event loop, when the frame
// has gone to the window system).
void afterFirstPaint(QWidget* widget, std::function<void()> then);

} // namespace lyrio
