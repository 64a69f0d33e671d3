#include "export/video/picturetrack.h"

#include "export/video/ffmpegerror.h"

#include <QImage>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace mirvane {

PictureTrack::~PictureTrack()
{
    av_frame_free(&frame_);
    sws_freeContext(scaler_);
}

bool PictureTrack::open(AVFormatContext* file, const VideoCodecs& codecs, QSize size, int threads, QString* error)
{
    size_ = size;
    const auto configure = [&](AVCodecContext& c) {
        c.width = size.width();
        c.height = size.height();
        c.pix_fmt = AV_PIX_FMT_YUV420P;
        c.time_base = AVRational{1, VIDEO_FPS};
        c.framerate = AVRational{VIDEO_FPS, 1};
        c.gop_size = KEYFRAME_INTERVAL;
        c.bit_rate = 0;  // the quality decides
        c.thread_count = threads;
        // Said outright, so that every player turns the pixels back into the same colours.
        c.colorspace = AVCOL_SPC_BT709;
        c.color_primaries = AVCOL_PRI_BT709;
        c.color_trc = AVCOL_TRC_BT709;
        c.color_range = AVCOL_RANGE_MPEG;
    };
    if (!encoder_.open(file, codecs.videoEncoder, configure, codecs.videoOptions, error))
        return false;
    scaler_ = sws_getContext(size.width(), size.height(), AV_PIX_FMT_RGB32, size.width(), size.height(),
                             AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    frame_ = av_frame_alloc();
    if (!scaler_ || !frame_) {
        *error = QStringLiteral("Not enough memory for the video's pictures");
        return false;
    }
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scaler_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = size.width();
    frame_->height = size.height();
    const int buffered = av_frame_get_buffer(frame_, 0);
    if (buffered < 0) {
        *error = QStringLiteral("Not enough memory for the video's pictures: %1").arg(ffmpegMessage(buffered));
        return false;
    }
    return true;
}

bool PictureTrack::write(const QImage& picture, bool changed, QString* error)
{
    if (changed || !converted_) {
        // The encoder may still hold the last frame; it keeps its copy.
        const int writable = av_frame_make_writable(frame_);
        if (writable < 0) {
            *error = QStringLiteral("Not enough memory for the video's pictures: %1").arg(ffmpegMessage(writable));
            return false;
        }
        const uint8_t* source[] = {picture.constBits()};
        const int stride[] = {static_cast<int>(picture.bytesPerLine())};
        sws_scale(scaler_, source, stride, 0, size_.height(), frame_->data, frame_->linesize);
        converted_ = true;
    }
    frame_->pts = next_++;
    return encoder_.send(frame_, error);
}

bool PictureTrack::finish(QString* error)
{
    return encoder_.send(nullptr, error);
}

}  // namespace mirvane
