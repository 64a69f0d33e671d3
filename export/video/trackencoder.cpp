#include "export/video/trackencoder.h"

#include "export/video/ffmpegerror.h"

#include <QCoreApplication>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace mirvane {

TrackEncoder::~TrackEncoder()
{
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
}

bool TrackEncoder::open(AVFormatContext* file, std::mutex& muxing, const char* encoder,
                        const std::function<void(AVCodecContext&)>& configure, std::span<const EncoderOption> options,
                        QString* error)
{
    file_ = file;
    muxing_ = &muxing;
    name_ = encoder;
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
    if (!codec) {
        *error =
            QCoreApplication::translate("Export", "This FFmpeg has no %1 encoder").arg(QString::fromLatin1(encoder));
        return false;
    }
    context_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    stream_ = avformat_new_stream(file, nullptr);
    if (!context_ || !packet_ || !stream_) {
        *error = QCoreApplication::translate("Export", "Not enough memory to start the %1 encoder")
                     .arg(QString::fromLatin1(encoder));
        return false;
    }
    configure(*context_);
    if (file->oformat->flags & AVFMT_GLOBALHEADER)
        context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* dictionary = nullptr;
    for (const auto& [key, value] : options)
        av_dict_set(&dictionary, key, value, 0);
    const int opened = avcodec_open2(context_, codec, &dictionary);
    av_dict_free(&dictionary);
    if (opened < 0) {
        *error = QCoreApplication::translate("Export", "The %1 encoder did not start: %2")
                     .arg(QString::fromLatin1(encoder), ffmpegMessage(opened));
        return false;
    }
    const int copied = avcodec_parameters_from_context(stream_->codecpar, context_);
    if (copied < 0) {
        *error = QCoreApplication::translate("Export", "The %1 encoder did not start: %2")
                     .arg(QString::fromLatin1(encoder), ffmpegMessage(copied));
        return false;
    }
    stream_->time_base = context_->time_base;
    return true;
}

bool TrackEncoder::send(AVFrame* frame, QString* error)
{
    const int sent = avcodec_send_frame(context_, frame);
    if (sent < 0 && !(frame == nullptr && sent == AVERROR_EOF)) {
        *error = QCoreApplication::translate("Export", "The %1 encoder failed: %2")
                     .arg(QString::fromLatin1(name_), ffmpegMessage(sent));
        return false;
    }
    return drain(error);
}

bool TrackEncoder::drain(QString* error)
{
    for (;;) {
        const int got = avcodec_receive_packet(context_, packet_);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0) {
            *error = QCoreApplication::translate("Export", "The %1 encoder failed: %2")
                         .arg(QString::fromLatin1(name_), ffmpegMessage(got));
            return false;
        }
        // Picture encoders leave it out; without it the last frame would have no length.
        if (packet_->duration == 0 && context_->codec_type == AVMEDIA_TYPE_VIDEO)
            packet_->duration = 1;
        av_packet_rescale_ts(packet_, context_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        // The muxer takes the packet's data and leaves the packet blank.
        const std::lock_guard lock(*muxing_);
        const int written = av_interleaved_write_frame(file_, packet_);
        if (written < 0) {
            *error = QCoreApplication::translate("Export", "Could not write the video: %1").arg(ffmpegMessage(written));
            return false;
        }
    }
}

}  // namespace mirvane
