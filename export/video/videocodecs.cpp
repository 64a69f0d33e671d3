#include "export/video/videocodecs.h"

#include <QCoreApplication>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <array>

namespace mirvane {

namespace {

// Constant quality; "veryfast" keeps an hour of lecture to minutes, and a
// board's still picture costs almost nothing at any preset.
constexpr std::array X264_OPTIONS = {EncoderOption{"preset", "veryfast"}, EncoderOption{"crf", "23"}};
// Constant quality (crf with no bit rate); the realtime deadline at a high
// speed setting is several times faster than "good" on drawings over white.
constexpr std::array VP9_OPTIONS = {EncoderOption{"deadline", "realtime"}, EncoderOption{"cpu-used", "8"},
                                    EncoderOption{"row-mt", "1"}, EncoderOption{"crf", "32"}};
// The index at the front, so that a browser plays while it downloads.
constexpr std::array MP4_MUXER = {EncoderOption{"movflags", "+faststart"}};

const VideoCodecs MP4{"mp4", "libx264", "H.264", "aac", "AAC", 22050, 64000, X264_OPTIONS, MP4_MUXER};
// Opus takes 48 kHz, not the lecture's 22050 Hz.
const VideoCodecs WEBM{"webm", "libvpx-vp9", "VP9", "libopus", "Opus", 48000, 48000, VP9_OPTIONS, {}};

}  // namespace

bool isVideoFormat(ExportFormat format)
{
    return format == ExportFormat::Mp4 || format == ExportFormat::WebM;
}

const VideoCodecs& videoCodecs(ExportFormat format)
{
    return format == ExportFormat::WebM ? WEBM : MP4;
}

QString missingCodec(const VideoCodecs& codecs)
{
    const QString lack = QCoreApplication::translate(
        "Export", "This FFmpeg has no %1 (%2); install Debian's FFmpeg libraries, which have it");
    if (!av_guess_format(codecs.container, nullptr, nullptr))
        return lack.arg(QStringLiteral("muxer"), QString::fromLatin1(codecs.container));
    if (!avcodec_find_encoder_by_name(codecs.videoEncoder))
        return lack.arg(QCoreApplication::translate("Export", "%1 encoder").arg(QString::fromLatin1(codecs.videoName)),
                        QString::fromLatin1(codecs.videoEncoder));
    if (!avcodec_find_encoder_by_name(codecs.audioEncoder))
        return lack.arg(QCoreApplication::translate("Export", "%1 encoder").arg(QString::fromLatin1(codecs.audioName)),
                        QString::fromLatin1(codecs.audioEncoder));
    return {};
}

}  // namespace mirvane
