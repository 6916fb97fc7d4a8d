// Real input on the X server of $DISPLAY, through xdotool: key presses and typed text reach
// whichever window has the keyboard focus, exactly as a person's would. Callable from any
// thread; each call returns once xdotool has sent its events.
#pragma once

#include <QString>
#include <QStringList>

namespace vantrel_desktop {

// Runs xdotool with `arguments`; true when it exited with 0. Its standard output goes to
// `output` when given.
bool XDoTool(const QStringList& arguments, QString* output = nullptr);

// Presses and releases each key of a blank-separated list of xdotool key names ("Tab",
// "Return", "alt+n", "ctrl+v", "shift+Tab").
bool Keys(const QString& keys);

// Types `text` character by character.
bool Type(const QString& text);

// The title that the X server holds for a window (_NET_WM_NAME, else WM_NAME), read with
// xprop; empty when it cannot be read.
QString XWindowTitle(unsigned long windowId);

} // namespace vantrel_desktop
