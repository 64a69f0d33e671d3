#include "export/video/frameconverter.h"

#include "export/video/ffmpegerror.h"

#include <QImage>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace mirvane {

namespace {

constexpr int PLANE_ALIGN = 32;  // whole vector registers for every row

void keepPicture(void*, std::uint8_t*) {}

}  // namespace

void FrameFree::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

FramePtr shareFrame(const AVFrame& frame)
{
    return FramePtr(av_frame_clone(&frame));
}

FrameConverter::~FrameConverter()
{
    sws_freeContext(scaler_);
    // Frames still out keep the pool until they come back.
    av_buffer_pool_uninit(&pool_);
}

bool FrameConverter::open(QSize size, int threads, QString* error)
{
    size_ = size;
    scaler_ = sws_alloc_context();
    if (!scaler_) {
        *error = QStringLiteral("Not enough memory for the video's pictures");
        return false;
    }
    av_opt_set_int(scaler_, "srcw", size.width(), 0);
    av_opt_set_int(scaler_, "srch", size.height(), 0);
    av_opt_set_int(scaler_, "src_format", AV_PIX_FMT_RGB32, 0);
    av_opt_set_int(scaler_, "dstw", size.width(), 0);
    av_opt_set_int(scaler_, "dsth", size.height(), 0);
    av_opt_set_int(scaler_, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(scaler_, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(scaler_, "threads", threads, 0);
    const int initialised = sws_init_context(scaler_, nullptr, nullptr);
    if (initialised < 0) {
        *error = QStringLiteral("The picture converter did not start: %1").arg(ffmpegMessage(initialised));
        return false;
    }
    // Said outright, so that every player turns the pixels back into the same colours.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scaler_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    bytes_ = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, size.width(), size.height(), PLANE_ALIGN);
    pool_ = bytes_ > 0 ? av_buffer_pool_init(static_cast<std::size_t>(bytes_), nullptr) : nullptr;
    if (!pool_) {
        *error = QStringLiteral("Not enough memory for the video's pictures");
        return false;
    }
    return true;
}

FramePtr FrameConverter::convert(const QImage& picture, QString* error)
{
    const auto noMemory = [&](int code) {
        *error = QStringLiteral("Not enough memory for the video's pictures: %1").arg(ffmpegMessage(code));
        return nullptr;
    };
    FramePtr frame(av_frame_alloc());
    FramePtr source(av_frame_alloc());
    if (!frame || !source)
        return noMemory(AVERROR(ENOMEM));
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size_.width();
    frame->height = size_.height();
    frame->buf[0] = av_buffer_pool_get(pool_);
    if (!frame->buf[0])
        return noMemory(AVERROR(ENOMEM));
    const int filled = av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, AV_PIX_FMT_YUV420P,
                                            size_.width(), size_.height(), PLANE_ALIGN);
    if (filled < 0)
        return noMemory(filled);
    // The converter holds a reference to its source while it works; one that
    // keeps the picture where it is, not a copy.
    source->format = AV_PIX_FMT_RGB32;
    source->width = size_.width();
    source->height = size_.height();
    source->buf[0] = av_buffer_create(const_cast<std::uint8_t*>(picture.constBits()),
                                      static_cast<std::size_t>(picture.sizeInBytes()), keepPicture, nullptr,
                                      AV_BUFFER_FLAG_READONLY);
    if (!source->buf[0])
        return noMemory(AVERROR(ENOMEM));
    source->data[0] = source->buf[0]->data;
    source->linesize[0] = static_cast<int>(picture.bytesPerLine());
    const int scaled = sws_scale_frame(scaler_, frame.get(), source.get());
    if (scaled < 0) {
        *error = QStringLiteral("The picture converter failed: %1").arg(ffmpegMessage(scaled));
        return nullptr;
    }
    return frame;
}

}  // namespace mirvane
