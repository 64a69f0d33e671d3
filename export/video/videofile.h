#pragma once

// One video file being written: the container, its picture and sound
// streams and its chapters, streamed to a part file beside the target that
// takes the target's name only when the file is complete.

#include "model/partfile.h"
#include "export/video/picturetrack.h"
#include "export/video/soundtrack.h"

#include <QSize>
#include <QString>

#include <memory>
#include <span>

namespace mirvane {

struct VideoChapter {
    long long start;  // in frames
    long long end;
    QString title;
};

class VideoFile {
public:
    // Null, with the message for the user, when the file cannot be started.
    static std::unique_ptr<VideoFile> create(const QString& path, const VideoCodecs& codecs, QSize size, int threads,
                                             std::span<const VideoChapter> chapters, QString* error);
    ~VideoFile();  // unfinished, it leaves no file
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    bool writePicture(const QImage& picture, bool changed, QString* error);
    bool writeSound(std::span<const std::int16_t> samples, QString* error);
    // The encoders' tails and the index, then the file under its name.
    bool finish(QString* error);

private:
    explicit VideoFile(const QString& path) : path_(path), part_(path) {}
    bool start(const VideoCodecs& codecs, QSize size, int threads, std::span<const VideoChapter> chapters,
               QString* error);
    void close();
    // The muxer's write failure as the user's message, or false when there was none.
    bool writeFailed(int code, QString* error) const;

    QString path_;
    PartFile part_;
    AVFormatContext* file_ = nullptr;
    PictureTrack pictures_;
    SoundTrack sound_;
};

}  // namespace mirvane
