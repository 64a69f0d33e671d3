#pragma once

// The picture stream: 4:2:0 frames (frameconverter.h) encoded one per tenth
// of a second, on the thread that writes the stream.

#include "export/video/frameconverter.h"
#include "export/video/trackencoder.h"

#include <QSize>

namespace mirvane {

class PictureTrack {
public:
    bool open(AVFormatContext* file, std::mutex& muxing, const VideoCodecs& codecs, QSize size, int threads,
              QString* error);
    // The next frame; an unchanged picture comes as the frame before shared again.
    bool write(FramePtr frame, QString* error);
    bool finish(QString* error);

private:
    TrackEncoder encoder_;
    long long next_ = 0;
};

}  // namespace mirvane
