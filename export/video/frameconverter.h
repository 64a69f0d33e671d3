#pragma once

// Board pictures in 32-bit RGB turned into 4:2:0 frames with BT.709 colours
// in the video range. Each 2 x 2 block of pixels makes its own samples and no
// other, so a picture converts only where it differs from the one before:
// the blocks that changed go over a copy of the frame before. Each frame is
// one of a few buffers that go back to the converter when the encoder is done
// with them, so a long lecture converts into the same memory again and again.

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

struct AVBufferPool;
struct AVFrame;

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

    bool open(QSize size, QString* error);
    // Null, with the message, when there was no memory for it.
    FramePtr convert(const QImage& picture, QString* error);

private:
    // Blocks [first, end) of one pair of rows, in chroma samples.
    struct Span {
        int pair;
        int first;
        int end;
    };
    FramePtr newFrame(QString* error);
    // Where the picture differs from the one converted last.
    void findChanges(const QImage& picture);
    void convertSpan(const QImage& picture, Span span, AVFrame& frame) const;

    AVBufferPool* pool_ = nullptr;
    QSize size_;
    QImage last_;     // the picture converted last
    FramePtr shown_;  // its frame
    std::vector<Span> changed_;
};

}  // namespace mirvane
