#pragma once

#include <QString>

namespace mirvane {

// The program's name: the caption of its message boxes, the main window's
// title, the owner of its settings.
inline const QString APPLICATION_NAME = QStringLiteral("Mirvane");

}  // namespace mirvane
