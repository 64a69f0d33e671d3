#include "export/video/videoexportjob.h"

#include "audio/audiomanager.h"
#include "export/movietimeline.h"
#include "export/timelinecursor.h"
#include "export/usablecores.h"
#include "export/video/pointerarrow.h"
#include "export/video/videocodecs.h"
#include "export/video/videofile.h"
#include "model/scribbledoc.h"
#include "render/boardpainter.h"
#include "render/imagecanvas.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace mirvane {

namespace {

constexpr int MAX_AUTO_THREADS = 6;

const QString kNoMemory = QStringLiteral("Could not export the video: not enough memory to export it");

// The video shows every board whole, as the fit mapping of a window does,
// whatever zoom and overview the lecturer's windows have.
class VideoExportJob final : public ExportJob, private PaintObserver {
public:
    VideoExportJob(CScribbleDoc& doc, ExportFormat format, MovieTimeline timeline, QSize size,
                   std::unique_ptr<VideoFile> file)
        : doc_(doc),
          format_(format),
          timeline_(std::move(timeline)),
          canvas_(size),
          painter_(canvas_, BoardPens{doc.pens, doc.dashedPen}, this),
          overlay_(size, QImage::Format_RGB32),
          silence_(CHUNK_SAMPLES, 0),
          file_(std::move(file)),
          at_(timeline_)
    {
        painter_.setSettings(DisplaySettings::fit(size));
    }

    bool step() override
    {
        if (!file_)
            return false;
        QString error;
        try {
            if (!writeFrame(&error))
                fail(error);
        } catch (const std::bad_alloc&) {
            fail(kNoMemory);
        }
        return file_ != nullptr;
    }

    void cancel() override { file_.reset(); }

    QString takeError() override { return std::exchange(error_, QString()); }

    ExportProgress progress() const override
    {
        return progressOn(timeline_, at_.board(), at_.movieFrame(), !file_);
    }

    ExportFormat format() const override { return format_; }

    // The board's picture and its copy with the arrow could be made.
    bool picturesMade() { return !canvas_.image().isNull() && !overlay_.isNull(); }

private:
    void fail(const QString& error)
    {
        error_ = error;
        file_.reset();
    }

    bool writeFrame(QString* error)
    {
        bool changed = false;
        if (at_.frame() == 0)
            changed = startBoard();
        const std::int16_t* sound = silence_.data();
        if (!at_.inPause()) {
            changed = drawFrame() || changed;
            // Past the board's chunks comes one frame more: getChunk gives silence there.
            sound = doc_.audio->getChunk(at_.frame());
        } else if (pointer_) {
            // The pause shows the board's final picture.
            pointer_.reset();
            changed = true;
        }
        if (!writePicture(changed, error))
            return false;
        if (!file_->writeSound({sound, static_cast<std::size_t>(CHUNK_SAMPLES)}, error))
            return false;
        at_.advance();
        if (!at_.ended())
            return true;
        const bool written = file_->finish(error);
        file_.reset();
        return written;
    }

    bool startBoard()
    {
        doc_.audio->selectBoard(at_.board());
        painter_.clear();
        eventIndex_ = 0;
        pointer_.reset();
        return true;
    }

    // Replays the frame's Events over the picture so far; true when any came.
    bool drawFrame()
    {
        const int frame = at_.frame();
        const Board& events = doc_.boards[static_cast<std::size_t>(at_.board())];
        while (eventIndex_ < events.count() && events[eventIndex_].frame < frame)
            ++eventIndex_;
        const int from = eventIndex_;
        while (eventIndex_ < events.count() && events[eventIndex_].frame == frame)
            ++eventIndex_;
        const BoardPainter::Span span = BoardPainter::framesSpan(events, frame, frame);
        painter_.drawEvents(events, span.first, span.end);
        return eventIndex_ > from;
    }

    // Where the window would move the cursor along a pointer gesture, the
    // arrow is; it goes when the lecturer lets the pointer go.
    void pointerAt(ClientPoint p) override { pointer_ = QPoint(p.x, p.y); }
    void pointerReleased() override { pointer_.reset(); }
    // A video has no preview lines.
    void beforeCovering() override {}

    bool writePicture(bool changed, QString* error)
    {
        const QImage& board = canvas_.image();
        if (!pointer_)
            return file_->writePicture(board, changed, error);
        std::memcpy(overlay_.bits(), board.constBits(), static_cast<std::size_t>(board.sizeInBytes()));
        drawPointerArrow(overlay_, *pointer_);
        return file_->writePicture(overlay_, true, error);
    }

    CScribbleDoc& doc_;
    ExportFormat format_;
    MovieTimeline timeline_;
    ImageCanvas canvas_;
    BoardPainter painter_;
    QImage overlay_;  // the board with the arrow over it, reused
    std::vector<std::int16_t> silence_;
    std::unique_ptr<VideoFile> file_;  // null once the job has ended
    QString error_;
    TimelineCursor at_;  // the frame to write next
    int eventIndex_ = 0;
    std::optional<QPoint> pointer_;
};

std::vector<VideoChapter> boardChapters(const MovieTimeline& timeline)
{
    std::vector<VideoChapter> chapters;
    for (int b = 0; b < timeline.boards(); ++b) {
        const long long end = b + 1 < timeline.boards() ? timeline.boardStart(b + 1) : timeline.totalFrames();
        chapters.push_back({timeline.boardStart(b), end, QStringLiteral("Board %1").arg(b + 1)});
    }
    return chapters;
}

}  // namespace

std::unique_ptr<ExportJob> startVideoExport(CScribbleDoc& doc, const QString& path, ExportFormat format,
                                            const ExportOptions& options, QString* error)
{
    const QSize size = options.videoSize;
    // 4:2:0 pictures halve both sides.
    if (size.width() < 2 || size.height() < 2 || size.width() % 2 != 0 || size.height() % 2 != 0) {
        *error = QStringLiteral("A video's width and height must be even numbers, not %1x%2")
                     .arg(size.width())
                     .arg(size.height());
        return nullptr;
    }
    const VideoCodecs& codecs = videoCodecs(format);
    if (const QString missing = missingCodec(codecs); !missing.isEmpty()) {
        *error = missing;
        return nullptr;
    }
    try {
        MovieTimeline timeline = movieTimeline(doc);
        const std::vector<VideoChapter> chapters = boardChapters(timeline);
        // Past a few threads the encoders gain no speed on drawings over white,
        // while each thread holds pictures of its own.
        const int threads = options.jobs > 0 ? options.jobs : std::min(usableCores(), MAX_AUTO_THREADS);
        std::unique_ptr<VideoFile> file = VideoFile::create(path, codecs, size, threads, chapters, error);
        if (!file)
            return nullptr;
        auto job = std::make_unique<VideoExportJob>(doc, format, std::move(timeline), size, std::move(file));
        if (!job->picturesMade()) {
            *error = QStringLiteral("Could not export the video: not enough memory for %1x%2 pictures")
                         .arg(size.width())
                         .arg(size.height());
            return nullptr;
        }
        return job;
    } catch (const std::bad_alloc&) {
        *error = kNoMemory;
        return nullptr;
    }
}

}  // namespace mirvane
