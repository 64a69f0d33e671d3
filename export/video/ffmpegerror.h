#pragma once

// FFmpeg's error codes as words for the user's messages.

#include <QString>

namespace mirvane {

QString ffmpegMessage(int code);

}  // namespace mirvane
