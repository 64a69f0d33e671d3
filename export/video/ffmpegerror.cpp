#include "export/video/ffmpegerror.h"

extern "C" {
#include <libavutil/error.h>
}

#include <array>

namespace mirvane {

QString ffmpegMessage(int code)
{
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    if (av_strerror(code, text.data(), text.size()) < 0)
        return QStringLiteral("error %1").arg(code);
    return QString::fromLocal8Bit(text.data());
}

}  // namespace mirvane
