#include "export/video/frameconverter.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace mirvane {

namespace {

constexpr int PLANE_ALIGN = 32;  // whole vector registers for every row

// BT.709 in the video range (16-235, 16-240), in parts of 1 << 16. Each
// chroma row sums to zero, so that greys stay grey.
constexpr int Y_R = 11966, Y_G = 40254, Y_B = 4064;
constexpr int U_R = -6596, U_G = -22188, U_B = 28784;
constexpr int V_R = 28784, V_G = -26145, V_B = -2639;

constexpr int red(std::uint32_t p)
{
    return static_cast<int>((p >> 16) & 0xff);
}
constexpr int green(std::uint32_t p)
{
    return static_cast<int>((p >> 8) & 0xff);
}
constexpr int blue(std::uint32_t p)
{
    return static_cast<int>(p & 0xff);
}

constexpr std::uint8_t luma(std::uint32_t p)
{
    return static_cast<std::uint8_t>((Y_R * red(p) + Y_G * green(p) + Y_B * blue(p) + (16 << 16) + (1 << 15)) >> 16);
}

// Of the sums of four pixels' channels: a quarter of each, rounded.
constexpr std::uint8_t chroma(int kr, int kg, int kb, int r, int g, int b)
{
    return static_cast<std::uint8_t>((kr * r + kg * g + kb * b + (128 << 18) + (1 << 17)) >> 18);
}

const std::uint32_t* pixels(const QImage& picture, int y)
{
    return reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
}

QString noMemory()
{
    return QCoreApplication::translate("Export", "Not enough memory for the video's pictures");
}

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
    shown_.reset();
    // Frames still out keep the pool until they come back.
    av_buffer_pool_uninit(&pool_);
}

bool FrameConverter::open(QSize size, QString* error)
{
    size_ = size;
    const int bytes = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, size.width(), size.height(), PLANE_ALIGN);
    pool_ = bytes > 0 ? av_buffer_pool_init(static_cast<std::size_t>(bytes), nullptr) : nullptr;
    last_ = QImage(size, QImage::Format_RGB32);
    if (!pool_ || last_.isNull()) {
        *error = noMemory();
        return false;
    }
    return true;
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
        *error = noMemory();
        return nullptr;
    }
    av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, AV_PIX_FMT_YUV420P, size_.width(),
                         size_.height(), PLANE_ALIGN);
    return frame;
}

void FrameConverter::convertSpan(const QImage& picture, Span span, AVFrame& frame) const
{
    const int width = size_.width();
    const int top = 2 * span.pair;
    const int bottom = std::min(top + 1, size_.height() - 1);  // an odd last row pairs with itself
    const std::uint32_t* upper = pixels(picture, top);
    const std::uint32_t* lower = pixels(picture, bottom);
    std::uint8_t* yUpper = frame.data[0] + static_cast<std::ptrdiff_t>(top) * frame.linesize[0];
    std::uint8_t* yLower = frame.data[0] + static_cast<std::ptrdiff_t>(bottom) * frame.linesize[0];
    std::uint8_t* u = frame.data[1] + static_cast<std::ptrdiff_t>(span.pair) * frame.linesize[1];
    std::uint8_t* v = frame.data[2] + static_cast<std::ptrdiff_t>(span.pair) * frame.linesize[2];
    for (int x = 2 * span.first; x < std::min(width, 2 * span.end); ++x) {
        yUpper[x] = luma(upper[x]);
        yLower[x] = luma(lower[x]);
    }
    for (int c = span.first; c < span.end; ++c) {
        const int left = 2 * c;
        const int right = std::min(left + 1, width - 1);  // and an odd last column
        const std::uint32_t a = upper[left], b = upper[right], d = lower[left], e = lower[right];
        const int r = red(a) + red(b) + red(d) + red(e);
        const int g = green(a) + green(b) + green(d) + green(e);
        const int bl = blue(a) + blue(b) + blue(d) + blue(e);
        u[c] = chroma(U_R, U_G, U_B, r, g, bl);
        v[c] = chroma(V_R, V_G, V_B, r, g, bl);
    }
}

void FrameConverter::findChanges(const QImage& picture)
{
    changed_.clear();
    const int width = size_.width();
    const int height = size_.height();
    const int pairs = (height + 1) / 2;
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    if (!shown_) {
        for (int pair = 0; pair < pairs; ++pair)
            changed_.push_back({pair, 0, (width + 1) / 2});
        return;
    }
    for (int pair = 0; pair < pairs; ++pair) {
        int first = width, last = -1;
        for (int y = 2 * pair; y < std::min(2 * pair + 2, height); ++y) {
            const std::uint32_t* now = pixels(picture, y);
            const std::uint32_t* before = pixels(last_, y);
            if (std::memcmp(now, before, rowBytes) == 0)
                continue;
            int from = 0;
            while (now[from] == before[from])
                ++from;
            int to = width - 1;
            while (now[to] == before[to])
                --to;
            first = std::min(first, from);
            last = std::max(last, to);
        }
        if (last >= 0)
            changed_.push_back({pair, first / 2, last / 2 + 1});
    }
}

FramePtr FrameConverter::convert(const QImage& picture, QString* error)
{
    findChanges(picture);
    if (changed_.empty()) {
        FramePtr again = shareFrame(*shown_);
        if (!again)
            *error = noMemory();
        return again;
    }
    FramePtr frame = newFrame(error);
    if (!frame)
        return nullptr;
    if (shown_)
        av_image_copy(frame->data, frame->linesize, const_cast<const std::uint8_t**>(shown_->data),
                      shown_->linesize, AV_PIX_FMT_YUV420P, size_.width(), size_.height());
    for (const Span& span : changed_) {
        convertSpan(picture, span, *frame);
        const int columns = std::min(size_.width(), 2 * span.end) - 2 * span.first;
        for (int y = 2 * span.pair; y < std::min(2 * span.pair + 2, size_.height()); ++y)
            std::memcpy(last_.scanLine(y) + static_cast<std::ptrdiff_t>(span.first) * 8,
                        picture.constScanLine(y) + static_cast<std::ptrdiff_t>(span.first) * 8,
                        static_cast<std::size_t>(columns) * 4);
    }
    shown_ = shareFrame(*frame);
    if (!shown_) {
        *error = noMemory();
        return nullptr;
    }
    return frame;
}

}  // namespace mirvane
