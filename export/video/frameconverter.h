#pragma once

// Board pictures in 32-bit RGB turned into 4:2:0 frames, the conversion
// split over threads. A picture converts only where it differs from the one
// before: the rows that changed, with a margin for the converter's filters,
// go over the frame before, whose other rows are as they would be. Each frame
// is one of a few buffers that go back to the converter when the encoder is
// done with them, so a long lecture converts into the same memory again and
// again.

#include <QImage>
#include <QSize>
#include <QString>

#include <map>
#include <memory>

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
    struct Rows {
        int first;
        int end;
    };
    FramePtr newFrame(QString* error);
    // The converter for pictures of so many rows, made the first time.
    SwsContext* scaler(int rows, QString* error);
    bool scale(const QImage& picture, Rows rows, AVFrame& into, QString* error);
    // Rows [first, end) of the picture over `frame`, a copy of the frame before.
    bool convertRows(const QImage& picture, Rows rows, AVFrame& frame, QString* error);

    std::map<int, SwsContext*> scalers_;
    AVBufferPool* pool_ = nullptr;
    QSize size_;
    int threads_ = 1;
    QImage last_;     // the picture converted last
    FramePtr shown_;  // its frame
    FramePtr band_;   // the rows converted, with their margins, before they go over the frame
};

}  // namespace mirvane
