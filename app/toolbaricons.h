#pragma once

// The pictures of the toolbar buttons and of the windows, drawn as SVG and
// rendered at build time at their sizes on normal and high-density screens.

#include <QIcon>

namespace mirvane {

// The picture of a toolbar button by its command number; a null icon for a
// command the toolbar does not carry.
QIcon toolbarIcon(int commandId);

// The program's own icon: main window, task bar, About box.
QIcon applicationIcon();

// The icon of a lecture: its board windows and its file type.
QIcon lectureIcon();

}  // namespace mirvane
