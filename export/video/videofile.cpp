#include "export/video/videofile.h"

#include "export/video/ffmpegerror.h"
#include "model/usermessage.h"

#include <QFile>

#include <cerrno>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace mirvane {

namespace {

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
        *error = QStringLiteral("This FFmpeg cannot write %1 files").arg(QString::fromLatin1(codecs.container));
        return false;
    }
    if (!pictures_.open(file_, codecs, size, threads, error) || !sound_.open(file_, codecs, error))
        return false;
    if (!addChapters(file_, chapters)) {
        *error = QStringLiteral("Not enough memory for the video's chapters");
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
    return true;
}

// A full disk shows in the muxer's file first; the encoders only pass its code on.
bool VideoFile::writeFailed(int code, QString* error) const
{
    const int failure = file_ && file_->pb && file_->pb->error < 0 ? file_->pb->error : 0;
    if (failure == 0 && code != AVERROR(ENOSPC) && code != AVERROR(EIO) && code != AVERROR(EDQUOT)
        && code != AVERROR(EFBIG))
        return false;
    *error = couldNot(Failed::Write, path_, ffmpegMessage(failure != 0 ? failure : code));
    return true;
}

VideoFile::~VideoFile()
{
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
    if (pictures_.write(picture, changed, error))
        return true;
    writeFailed(0, error);
    return false;
}

bool VideoFile::writeSound(std::span<const std::int16_t> samples, QString* error)
{
    if (sound_.write(samples, error))
        return true;
    writeFailed(0, error);
    return false;
}

bool VideoFile::finish(QString* error)
{
    if (!pictures_.finish(error) || !sound_.finish(error)) {
        writeFailed(0, error);
        return false;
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
