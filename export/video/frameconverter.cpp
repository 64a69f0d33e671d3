#include "export/video/frameconverter.h"

#include "export/video/ffmpegerror.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <vector>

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
    for (const auto& [rows, scaler] : scalers_)
        sws_freeContext(scaler);
    shown_.reset();
    band_.reset();
    // Frames still out keep the pool until they come back.
    av_buffer_pool_uninit(&pool_);
}

bool FrameConverter::open(QSize size, int threads, QString* error)
{
    size_ = size;
    threads_ = threads;
    const int bytes = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, size.width(), size.height(), PLANE_ALIGN);
    pool_ = bytes > 0 ? av_buffer_pool_init(static_cast<std::size_t>(bytes), nullptr) : nullptr;
    last_ = QImage(size, QImage::Format_RGB32);
    band_ = pool_ ? newFrame(error) : nullptr;
    if (!pool_ || last_.isNull() || !band_) {
        *error = QCoreApplication::translate("Export", "Not enough memory for the video's pictures");
        return false;
    }
    return scaler(size.height(), error) != nullptr;
}

SwsContext* FrameConverter::scaler(int rows, QString* error)
{
    if (const auto known = scalers_.find(rows); known != scalers_.end())
        return known->second;
    SwsContext* made = sws_alloc_context();
    if (!made) {
        *error = QCoreApplication::translate("Export", "Not enough memory for the video's pictures");
        return nullptr;
    }
    av_opt_set_int(made, "srcw", size_.width(), 0);
    av_opt_set_int(made, "srch", rows, 0);
    av_opt_set_int(made, "src_format", AV_PIX_FMT_RGB32, 0);
    av_opt_set_int(made, "dstw", size_.width(), 0);
    av_opt_set_int(made, "dsth", rows, 0);
    av_opt_set_int(made, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(made, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(made, "threads", threads_, 0);
    const int initialised = sws_init_context(made, nullptr, nullptr);
    if (initialised < 0) {
        sws_freeContext(made);
        *error = QCoreApplication::translate("Export", "The picture converter did not start: %1")
                     .arg(ffmpegMessage(initialised));
        return nullptr;
    }
    // Said outright, so that every player turns the pixels back into the same colours.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(made, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    scalers_.emplace(rows, made);
    return made;
}

FramePtr FrameConverter::newFrame(QString* error)
{
    FramePtr frame(av_frame_alloc());
    if (frame) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = size_.width();
        frame->height = size_.height();
        frame->buf[0] = av_buffer_pool_get(pool_);
    }
    if (!frame || !frame->buf[0]) {
        *error = QCoreApplication::translate("Export", "Not enough memory for the video's pictures");
        return nullptr;
    }
    av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, AV_PIX_FMT_YUV420P, size_.width(),
                         size_.height(), PLANE_ALIGN);
    return frame;
}

bool FrameConverter::scale(const QImage& picture, Rows rows, AVFrame& into, QString* error)
{
    SwsContext* converter = scaler(rows.end - rows.first, error);
    if (!converter)
        return false;
    // The converter holds a reference to its source while it works; one that
    // keeps the picture where it is, not a copy.
    FramePtr source(av_frame_alloc());
    if (source) {
        source->format = AV_PIX_FMT_RGB32;
        source->width = size_.width();
        source->height = rows.end - rows.first;
        source->buf[0] = av_buffer_create(const_cast<std::uint8_t*>(picture.constScanLine(rows.first)),
                                          static_cast<std::size_t>(picture.bytesPerLine()) * source->height,
                                          keepPicture, nullptr, AV_BUFFER_FLAG_READONLY);
    }
    if (!source || !source->buf[0]) {
        *error = QCoreApplication::translate("Export", "Not enough memory for the video's pictures");
        return false;
    }
    source->data[0] = source->buf[0]->data;
    source->linesize[0] = static_cast<int>(picture.bytesPerLine());
    // Written in place: the converter takes the frame's planes as they are.
    AVFrame* target = av_frame_alloc();
    if (!target) {
        *error = QCoreApplication::translate("Export", "Not enough memory for the video's pictures");
        return false;
    }
    const FramePtr owned(target);
    target->format = AV_PIX_FMT_YUV420P;
    target->width = size_.width();
    target->height = rows.end - rows.first;
    target->buf[0] = av_buffer_ref(into.buf[0]);
    for (int p = 0; p < 3; ++p)
        target->data[p] = into.data[p];
    for (int p = 0; p < 3; ++p)
        target->linesize[p] = into.linesize[p];
    if (!target->buf[0]) {
        *error = QCoreApplication::translate("Export", "Not enough memory for the video's pictures");
        return false;
    }
    const int scaled = sws_scale_frame(converter, target, source.get());
    if (scaled < 0) {
        *error = QCoreApplication::translate("Export", "The picture converter failed: %1").arg(ffmpegMessage(scaled));
        return false;
    }
    return true;
}

bool FrameConverter::convertRows(const QImage& picture, Rows rows, AVFrame& frame, QString* error)
{
    const int height = size_.height();
    // A changed row changes the colours of the rows its filters reach, which
    // is less than REACH; the band's own edges are the edges of a picture of
    // its own, whose filters go no farther than MARGIN inside it.
    constexpr int REACH = 8;
    constexpr int MARGIN = 16;
    rows = {std::max(0, rows.first - REACH), std::min(height, rows.end + REACH)};
    // Bands start on the same phase of every filter, and come in few heights,
    // each with a converter of its own.
    constexpr int ALIGN = 16;
    constexpr int HEIGHT_STEP = 64;
    const int first = std::max(0, (rows.first - MARGIN) / ALIGN * ALIGN);
    const int wanted = (rows.end + MARGIN - first + HEIGHT_STEP - 1) / HEIGHT_STEP * HEIGHT_STEP;
    const int end = std::min(height, first + wanted);
    if (!scale(picture, {first, end}, *band_, error))
        return false;
    // What lies on the band's own edges is the picture's edge only there.
    const int keptFirst = first == 0 ? 0 : first + MARGIN;
    const int keptEnd = end == height ? height : end - MARGIN;

    for (int p = 0; p < 3; ++p) {
        const int shift = p == 0 ? 0 : 1;
        const int width = p == 0 ? size_.width() : (size_.width() + 1) / 2;
        for (int y = keptFirst >> shift; y < keptEnd >> shift; ++y)
            std::memcpy(frame.data[p] + static_cast<std::ptrdiff_t>(y) * frame.linesize[p],
                        band_->data[p] + static_cast<std::ptrdiff_t>(y - (first >> shift)) * band_->linesize[p],
                        static_cast<std::size_t>(width));
    }
    return true;
}

FramePtr FrameConverter::convert(const QImage& picture, QString* error)
{
    const int height = size_.height();
    const auto rowBytes = static_cast<std::size_t>(size_.width()) * 4;
    std::vector<Rows> changed;
    if (shown_) {
        // Runs of changed rows; those closer than a band's margins go as one.
        constexpr int JOIN = 48;
        for (int y = 0; y < height; ++y) {
            if (std::memcmp(picture.constScanLine(y), last_.constScanLine(y), rowBytes) == 0)
                continue;
            if (!changed.empty() && y - changed.back().end < JOIN)
                changed.back().end = y + 1;
            else
                changed.push_back({y, y + 1});
        }
        if (changed.empty()) {
            FramePtr again = shareFrame(*shown_);
            if (!again)
                *error = QCoreApplication::translate("Export", "Not enough memory for the video's pictures");
            return again;
        }
    }
    FramePtr frame = newFrame(error);
    if (!frame)
        return nullptr;
    int rows = 0;
    for (const Rows& r : changed)
        rows += r.end - r.first;
    if (!shown_ || rows > height / 2) {
        if (!scale(picture, {0, height}, *frame, error))
            return nullptr;
        changed.assign(1, {0, height});
    } else {
        av_image_copy(frame->data, frame->linesize, const_cast<const std::uint8_t**>(shown_->data),
                      shown_->linesize, AV_PIX_FMT_YUV420P, size_.width(), height);
        for (const Rows& r : changed)
            if (!convertRows(picture, r, *frame, error))
                return nullptr;
    }
    for (const Rows& r : changed)
        for (int y = r.first; y < r.end; ++y)
            std::memcpy(last_.scanLine(y), picture.constScanLine(y), rowBytes);
    shown_ = shareFrame(*frame);
    return frame;
}

}  // namespace mirvane
