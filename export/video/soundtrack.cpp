#include "export/video/soundtrack.h"

#include "audio/audiomanager.h"
#include "export/video/ffmpegerror.h"

#include <QCoreApplication>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace mirvane {

namespace {

constexpr int LECTURE_RATE = 22050;
// For encoders that take frames of any length.
constexpr int DEFAULT_FRAME_SAMPLES = 1024;

AVSampleFormat preferredFormat(const AVCodec* codec)
{
    // Encoders list what they take; the first is their own choice.
    return codec && codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
}

}  // namespace

SoundTrack::~SoundTrack()
{
    av_freep(&converted_);
    av_frame_free(&frame_);
    av_audio_fifo_free(fifo_);
    swr_free(&resampler_);
}

bool SoundTrack::open(AVFormatContext* file, std::mutex& muxing, const VideoCodecs& codecs, QString* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(codecs.audioEncoder);
    const AVSampleFormat format = preferredFormat(codec);
    const auto configure = [&](AVCodecContext& c) {
        c.sample_fmt = format;
        c.sample_rate = codecs.sampleRate;
        av_channel_layout_default(&c.ch_layout, 1);
        c.bit_rate = codecs.audioBitRate;
        c.time_base = AVRational{1, codecs.sampleRate};
        c.profile = FF_PROFILE_AAC_LOW;  // read by the AAC encoder only
    };
    if (!encoder_.open(file, muxing, codecs.audioEncoder, configure, {}, error))
        return false;
    AVCodecContext* c = encoder_.context();
    const bool anyLength = c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    frameSamples_ = anyLength || c->frame_size <= 0 ? DEFAULT_FRAME_SAMPLES : c->frame_size;

    AVChannelLayout mono{};
    av_channel_layout_default(&mono, 1);
    const int made = swr_alloc_set_opts2(&resampler_, &mono, format, codecs.sampleRate, &mono, AV_SAMPLE_FMT_S16,
                                         LECTURE_RATE, 0, nullptr);
    if (made < 0 || swr_init(resampler_) < 0) {
        *error = QCoreApplication::translate("Export", "The sound converter did not start");
        return false;
    }
    fifo_ = av_audio_fifo_alloc(format, 1, frameSamples_ * 4);
    frame_ = av_frame_alloc();
    // Room for a chunk at the new rate and what the resampler's filter keeps back.
    capacity_ = static_cast<int>(av_rescale_rnd(CHUNK_SAMPLES, codecs.sampleRate, LECTURE_RATE, AV_ROUND_UP)) + 256;
    if (!fifo_ || !frame_ || av_samples_alloc(&converted_, nullptr, 1, capacity_, format, 0) < 0) {
        *error = QCoreApplication::translate("Export", "Not enough memory for the video's sound");
        return false;
    }
    return true;
}

bool SoundTrack::convert(const std::int16_t* samples, int count, QString* error)
{
    // A chunk at a time, so that the buffer made at the start always holds the result.
    const uint8_t* in[] = {reinterpret_cast<const uint8_t*>(samples)};
    for (;;) {
        const int out = swr_convert(resampler_, &converted_, capacity_, samples ? in : nullptr,
                                    samples ? count : 0);
        if (out < 0) {
            *error = QCoreApplication::translate("Export", "The sound converter failed: %1").arg(ffmpegMessage(out));
            return false;
        }
        if (out > 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(&converted_), out) < out) {
            *error = QCoreApplication::translate("Export", "Not enough memory for the video's sound");
            return false;
        }
        // Flushing can take more than one pass; a chunk of input never does.
        if (samples || out < capacity_)
            return true;
    }
}

bool SoundTrack::write(std::span<const std::int16_t> samples, QString* error)
{
    for (std::size_t at = 0; at < samples.size(); at += CHUNK_SAMPLES) {
        const int count = static_cast<int>(std::min<std::size_t>(CHUNK_SAMPLES, samples.size() - at));
        if (!convert(samples.data() + at, count, error) || !encodeFrames(false, error))
            return false;
    }
    return true;
}

bool SoundTrack::encodeFrames(bool last, QString* error)
{
    AVCodecContext* c = encoder_.context();
    const bool shortLastFrame = c->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    while (av_audio_fifo_size(fifo_) >= frameSamples_ || (last && av_audio_fifo_size(fifo_) > 0)) {
        const int available = std::min(av_audio_fifo_size(fifo_), frameSamples_);
        const int length = available < frameSamples_ && !shortLastFrame ? frameSamples_ : available;
        av_frame_unref(frame_);
        frame_->nb_samples = length;
        frame_->format = c->sample_fmt;
        frame_->sample_rate = c->sample_rate;
        av_channel_layout_copy(&frame_->ch_layout, &c->ch_layout);
        if (av_frame_get_buffer(frame_, 0) < 0) {
            *error = QCoreApplication::translate("Export", "Not enough memory for the video's sound");
            return false;
        }
        // An encoder that takes whole frames only gets silence after the end.
        av_samples_set_silence(frame_->data, 0, length, 1, c->sample_fmt);
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->data), available);
        frame_->pts = next_;
        next_ += length;
        if (!encoder_.send(frame_, error))
            return false;
    }
    return true;
}

bool SoundTrack::finish(QString* error)
{
    return convert(nullptr, 0, error) && encodeFrames(true, error) && encoder_.send(nullptr, error);
}

}  // namespace mirvane
