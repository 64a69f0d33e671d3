#pragma once

// Values of command-line options, shared by the commands that take them.

#include <QSize>
#include <QString>

namespace mirvane::cli {

bool parseInt(const QString& text, int* value);
// "WxH", each side from 1 to maxSide.
bool parseSize(const QString& text, int maxSide, QSize* size);

}  // namespace mirvane::cli
