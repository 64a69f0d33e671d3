#include "export/video/videofile.h"

#include "export/video/ffmpegerror.h"
#include "model/usermessage.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <new>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace mirvane {

namespace {

// Enough to keep each stream's encoder busy while the producer draws.
constexpr std::size_t QUEUED_PICTURES = 4;
// Five seconds: the sound runs ahead of the pictures no further, so the
// muxer holds no more than that to interleave.
constexpr std::size_t QUEUED_CHUNKS = 50;

QString noMemory()
{
    return QCoreApplication::translate("Export", "Could not export the video: not enough memory to export it");
}

bool addChapters(AVFormatContext* file, std::span<const VideoChapter> chapters)
{
    // Freed with the context, as the muxer's own chapters are.
    file->chapters = static_cast<AVChapter**>(av_calloc(chapters.size() + 1, sizeof(AVChapter*)));
    if (!file->chapters)
        return false;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!chapter)
            return false;
        file->chapters[file->nb_chapters++] = chapter;
        chapter->id = static_cast<std::int64_t>(i) + 1;
        chapter->time_base = AVRational{1, VIDEO_FPS};
        chapter->start = chapters[i].start;
        chapter->end = chapters[i].end;
        if (av_dict_set(&chapter->metadata, "title", chapters[i].title.toUtf8().constData(), 0) < 0)
            return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<VideoFile> VideoFile::create(const QString& path, const VideoCodecs& codecs, QSize size, int threads,
                                             std::span<const VideoChapter> chapters, QString* error)
{
    // The libraries' notes on every file go to the terminal; their errors reach the user as messages.
    av_log_set_level(AV_LOG_ERROR);
    std::unique_ptr<VideoFile> video(new VideoFile(path));
    if (!video->start(codecs, size, threads, chapters, error))
        return nullptr;
    return video;
}

bool VideoFile::start(const VideoCodecs& codecs, QSize size, int threads, std::span<const VideoChapter> chapters,
                      QString* error)
{
    if (!part_.create()) {
        *error = couldNot(Failed::Write, path_, part_.errorString());
        return false;
    }
    const QByteArray& partName = part_.nativePath();
    const int allocated = avformat_alloc_output_context2(&file_, nullptr, codecs.container, partName.constData());
    if (allocated < 0 || !file_) {
        *error = QCoreApplication::translate("Export", "This FFmpeg cannot write %1 files")
                     .arg(QString::fromLatin1(codecs.container));
        return false;
    }
    if (!converter_.open(size, error) || !pictures_.open(file_, muxing_, codecs, size, threads, error)
        || !sound_.open(file_, muxing_, codecs, error))
        return false;
    if (!addChapters(file_, chapters)) {
        *error = QCoreApplication::translate("Export", "Not enough memory for the video's chapters");
        return false;
    }
    const int opened = avio_open(&file_->pb, partName.constData(), AVIO_FLAG_WRITE);
    if (opened < 0) {
        *error = couldNot(Failed::Write, path_, ffmpegMessage(opened));
        return false;
    }
    AVDictionary* options = nullptr;
    for (const auto& [key, value] : codecs.muxerOptions)
        av_dict_set(&options, key, value, 0);
    const int written = avformat_write_header(file_, &options);
    av_dict_free(&options);
    if (written < 0) {
        if (!writeFailed(written, error))
            *error = couldNot(Failed::Write, path_, ffmpegMessage(written));
        return false;
    }
    streamsRunning_ = 2;
    pictureThread_ = std::thread(&VideoFile::encodePictures, this);
    soundThread_ = std::thread(&VideoFile::encodeSound, this);
    return true;
}

// A full disk shows in the muxer's file first; the encoders only pass its code on.
bool VideoFile::writeFailed(int code, QString* error)
{
    const std::lock_guard lock(muxing_);
    const int failure = file_ && file_->pb && file_->pb->error < 0 ? file_->pb->error : 0;
    if (failure == 0 && code != AVERROR(ENOSPC) && code != AVERROR(EIO) && code != AVERROR(EDQUOT)
        && code != AVERROR(EFBIG))
        return false;
    *error = couldNot(Failed::Write, path_, ffmpegMessage(failure != 0 ? failure : code));
    return true;
}

VideoFile::VideoFile(const QString& path)
    : path_(path), part_(path), pictureQueue_(QUEUED_PICTURES), soundQueue_(QUEUED_CHUNKS)
{
}

VideoFile::~VideoFile()
{
    stop();
    close();
    part_.discard();
}

void VideoFile::close()
{
    if (!file_)
        return;
    avio_closep(&file_->pb);
    avformat_free_context(file_);
    file_ = nullptr;
}

bool VideoFile::writePicture(const QImage& picture, bool changed, QString* error)
{
    if (changed || !shown_) {
        shown_ = converter_.convert(picture, error);
        if (!shown_)
            return false;
    }
    FramePtr frame = shareFrame(*shown_);
    if (!frame) {
        *error = noMemory();
        return false;
    }
    if (pictureQueue_.push(std::move(frame)))
        return true;
    *error = QString();  // the stream has ended: its error is the file's
    return false;
}

bool VideoFile::writeSound(std::vector<std::int16_t> samples)
{
    return soundQueue_.push(std::move(samples));
}

void VideoFile::endStreams()
{
    shown_.reset();
    pictureQueue_.close();
    soundQueue_.close();
}

void VideoFile::fail(const QString& error)
{
    {
        const std::lock_guard lock(state_);
        if (error_.isEmpty())
            error_ = error.isEmpty() ? QCoreApplication::translate("Export", "Could not write the video") : error;
    }
    pictureQueue_.stop();
    soundQueue_.stop();
}

void VideoFile::streamEnded(bool written, QString error)
{
    if (!written) {
        writeFailed(0, &error);
        fail(error);
    }
    const std::lock_guard lock(state_);
    --streamsRunning_;
    streamEnd_.notify_all();
}

void VideoFile::encodePictures()
{
    QString error;
    bool written = true;
    try {
        while (written) {
            std::optional<FramePtr> frame = pictureQueue_.pop();
            if (!frame)
                break;
            written = pictures_.write(std::move(*frame), &error);
        }
        // Stopped, the encoder's tail is of no use.
        if (written && !pictureQueue_.stopped())
            written = pictures_.finish(&error);
    } catch (const std::bad_alloc&) {
        written = false;
        error = noMemory();
    }
    streamEnded(written, error);
}

void VideoFile::encodeSound()
{
    QString error;
    bool written = true;
    try {
        while (written) {
            std::optional<std::vector<std::int16_t>> chunk = soundQueue_.pop();
            if (!chunk)
                break;
            written = sound_.write(*chunk, &error);
        }
        if (written && !soundQueue_.stopped())
            written = sound_.finish(&error);
    } catch (const std::bad_alloc&) {
        written = false;
        error = noMemory();
    }
    streamEnded(written, error);
}

bool VideoFile::waitForStreams(std::chrono::milliseconds patience)
{
    std::unique_lock lock(state_);
    return streamEnd_.wait_for(lock, patience, [&] { return streamsRunning_ == 0; });
}

void VideoFile::stop()
{
    pictureQueue_.stop();
    soundQueue_.stop();
    if (pictureThread_.joinable())
        pictureThread_.join();
    if (soundThread_.joinable())
        soundThread_.join();
}

bool VideoFile::finish(QString* error)
{
    stop();
    {
        const std::lock_guard lock(state_);
        if (!error_.isEmpty()) {
            *error = error_;
            return false;
        }
    }
    const int trailer = av_write_trailer(file_);
    if (trailer < 0 && writeFailed(trailer, error))
        return false;
    const int closed = avio_closep(&file_->pb);
    if (trailer < 0 || closed < 0) {
        if (!writeFailed(trailer < 0 ? trailer : closed, error))
            *error = couldNot(Failed::Write, path_, ffmpegMessage(trailer < 0 ? trailer : closed));
        return false;
    }
    close();
    if (!part_.commit()) {
        *error = couldNot(Failed::Write, path_, part_.errorString());
        return false;
    }
    return true;
}

}  // namespace mirvane
