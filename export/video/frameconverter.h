#pragma once

// Board pictures in 32-bit RGB turned into 4:2:0 frames, the conversion
// split over threads. Each frame is one of a few buffers that go back to the
// converter when the encoder is done with them, so a long lecture converts
// into the same memory again and again.

#include <QSize>
#include <QString>

#include <memory>

class QImage;
struct AVBufferPool;
struct AVFrame;
struct SwsContext;

namespace mirvane {

struct FrameFree {
    void operator()(AVFrame* frame) const;
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

// Another reference to the same pictures, for a frame that shows them again.
FramePtr shareFrame(const AVFrame& frame);

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    bool open(QSize size, int threads, QString* error);
    // Null, with the message, when there was no memory for it.
    FramePtr convert(const QImage& picture, QString* error);

private:
    SwsContext* scaler_ = nullptr;
    AVBufferPool* pool_ = nullptr;
    QSize size_;
    int bytes_ = 0;
};

}  // namespace mirvane
