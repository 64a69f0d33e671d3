#pragma once

// One video file being written: the container, its picture and sound
// streams and its chapters, streamed to a part file beside the target that
// takes the target's name only when the file is complete.
//
// Threads: each stream is encoded on a thread of its own, which takes its
// frames from a short queue; the thread that draws the pictures (the
// producer) fills both queues; the owner, who made the file, waits for the
// streams and finishes it, or stops it. The queues are short, so that the
// producer waits for a slow encoder rather than piling frames up.

#include "model/partfile.h"
#include "export/video/boundedqueue.h"
#include "export/video/frameconverter.h"
#include "export/video/picturetrack.h"
#include "export/video/soundtrack.h"

#include <QSize>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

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

    // Producer. The picture as the next frame; unchanged, the frame before
    // shown again, with no conversion.
    bool writePicture(const QImage& picture, bool changed, QString* error);
    // Producer. False once the file has failed or stopped: nothing more goes in.
    bool writeSound(std::vector<std::int16_t> samples);
    // Producer: that was the last frame; the streams drain their encoders.
    void endStreams();
    // Any thread: the first error ends the file, and every thread lets go.
    void fail(const QString& error);

    // Owner. Waits at most `patience` for both streams to end; true once they have.
    bool waitForStreams(std::chrono::milliseconds patience);
    // Owner, once the streams ended: the index, then the file under its name.
    bool finish(QString* error);
    // Owner: ends the streams unwritten.
    void stop();

private:
    explicit VideoFile(const QString& path);
    bool start(const VideoCodecs& codecs, QSize size, int threads, std::span<const VideoChapter> chapters,
               QString* error);
    void encodePictures();
    void encodeSound();
    // A stream's thread, at its end: its error, or none.
    void streamEnded(bool written, QString error);
    void close();
    // The muxer's write failure as the user's message, or false when there was none.
    bool writeFailed(int code, QString* error);

    QString path_;
    PartFile part_;
    AVFormatContext* file_ = nullptr;
    std::mutex muxing_;  // the muxer, one packet at a time
    FrameConverter converter_;  // the producer's
    FramePtr shown_;            // the producer's: the frame converted last
    PictureTrack pictures_;     // its thread's
    SoundTrack sound_;          // its thread's
    BoundedQueue<FramePtr> pictureQueue_;
    BoundedQueue<std::vector<std::int16_t>> soundQueue_;
    std::mutex state_;
    std::condition_variable streamEnd_;  // the owner: a stream ended
    int streamsRunning_ = 0;             // under state_
    QString error_;                      // under state_: the first
    std::thread pictureThread_;
    std::thread soundThread_;
};

}  // namespace mirvane
