#include "export/video/picturetrack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace mirvane {

bool PictureTrack::open(AVFormatContext* file, std::mutex& muxing, const VideoCodecs& codecs, QSize size,
                        int threads, QString* error)
{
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
    return encoder_.open(file, muxing, codecs.videoEncoder, configure, codecs.videoOptions, error);
}

bool PictureTrack::write(FramePtr frame, QString* error)
{
    frame->pts = next_++;
    return encoder_.send(frame.get(), error);
}

bool PictureTrack::finish(QString* error)
{
    return encoder_.send(nullptr, error);
}

}  // namespace mirvane
