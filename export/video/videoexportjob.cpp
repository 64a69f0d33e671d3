#include "export/video/videoexportjob.h"

#include "audio/audiomanager.h"
#include "export/movietimeline.h"
#include "export/timelinecursor.h"
#include "export/usablecores.h"
#include "export/video/boundedqueue.h"
#include "export/video/pointerarrow.h"
#include "export/video/videocodecs.h"
#include "export/video/videofile.h"
#include "model/scribbledoc.h"
#include "render/boardpainter.h"
#include "render/imagecanvas.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace mirvane {

namespace {

// Each encoder thread holds pictures of its own, some 16 MB at 1280 x 960 for
// the H.264 encoder: by default four at most, which keep an hour's export
// within some 250 MB beyond the lecture; more for those who ask for more jobs.
constexpr int MAX_AUTO_THREADS = 4;

QString noMemory()
{
    return QCoreApplication::translate("Export", "Could not export the video: not enough memory to export it");
}

// How far the interface thread runs ahead of the drawing; and how long a
// step waits for the drawing or the encoders before it gives the interface
// its thread back.
constexpr std::size_t QUEUED_FRAMES = 16;
constexpr std::chrono::milliseconds STEP_PATIENCE{20};

// One movie frame for the drawing thread: where on the timeline, and its sound.
struct FrameOrder {
    int board = 0;
    int frame = 0;
    bool inPause = false;
    std::vector<std::int16_t> sound;
};

// The video shows every board whole, as the fit mapping of a window does,
// whatever zoom and overview the lecturer's windows have.
//
// Threads: the interface thread walks the timeline and takes each frame's
// sound from the lecture, whose sound store is its own; the drawing thread
// replays the boards (which nobody changes while an export runs) and hands
// pictures and sound to the file's streams (videofile.h).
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
          at_(timeline_),
          orders_(QUEUED_FRAMES)
    {
        painter_.setSettings(DisplaySettings::fit(size));
    }

    ~VideoExportJob() override { cancel(); }

    // Starts the drawing once the pictures could be made.
    bool start()
    {
        if (canvas_.image().isNull() || overlay_.isNull())
            return false;
        drawing_ = std::thread(&VideoExportJob::draw, this);
        if (at_.ended())
            orders_.close();  // no frame to hand over
        return true;
    }

    bool step() override
    {
        if (!file_)
            return false;
        try {
            if (!at_.ended())
                feedFrame();
            else if (file_->waitForStreams(STEP_PATIENCE))
                end();
        } catch (const std::bad_alloc&) {
            file_->fail(noMemory());
        }
        if (file_ && file_->waitForStreams(std::chrono::milliseconds(0)) && !at_.ended())
            end();  // a stream failed before the last frame
        return file_ != nullptr;
    }

    void cancel() override
    {
        orders_.stop();
        if (file_)
            file_->stop();  // lets go of a drawing that waits for the streams
        if (drawing_.joinable())
            drawing_.join();
        file_.reset();
    }

    QString takeError() override { return std::exchange(error_, QString()); }

    ExportProgress progress() const override
    {
        return progressOn(timeline_, at_.board(), at_.movieFrame(), !file_);
    }

    ExportFormat format() const override { return format_; }

private:
    // Interface thread: the next frame to the drawing, unless it is still
    // busy with those before.
    void feedFrame()
    {
        if (!pending_) {
            FrameOrder order{at_.board(), at_.frame(), at_.inPause(), {}};
            if (at_.frame() == 0)
                doc_.audio->selectBoard(at_.board());
            // Past the board's chunks comes one frame more: getChunk gives silence there.
            const std::int16_t* sound = order.inPause ? silence_.data() : doc_.audio->getChunk(at_.frame());
            order.sound.assign(sound, sound + CHUNK_SAMPLES);
            pending_ = std::move(order);
        }
        if (!orders_.pushWithin(*pending_, STEP_PATIENCE))
            return;
        pending_.reset();
        at_.advance();
        if (at_.ended())
            orders_.close();
    }

    // Interface thread, once both streams ended or one failed.
    void end()
    {
        orders_.stop();
        if (drawing_.joinable())
            drawing_.join();
        QString error;
        if (!file_->finish(&error))
            error_ = error.isEmpty() ? noMemory() : error;
        file_.reset();
    }

    // Drawing thread.
    void draw()
    {
        QString error;
        try {
            while (std::optional<FrameOrder> order = orders_.pop()) {
                if (!drawFrame(std::move(*order), &error)) {
                    file_->fail(error);
                    return;
                }
            }
        } catch (const std::bad_alloc&) {
            file_->fail(noMemory());
            return;
        }
        if (!orders_.stopped())
            file_->endStreams();
    }

    bool drawFrame(FrameOrder order, QString* error)
    {
        bool changed = false;
        if (order.frame == 0)
            changed = startBoard(order.board);
        if (!order.inPause) {
            changed = drawEvents(order.frame) || changed;
        } else if (pointer_) {
            // The pause shows the board's final picture.
            pointer_.reset();
            changed = true;
        }
        return writePicture(changed, error) && file_->writeSound(std::move(order.sound));
    }

    bool startBoard(int board)
    {
        board_ = board;
        painter_.clear();
        eventIndex_ = 0;
        pointer_.reset();
        return true;
    }

    // Replays the frame's Events over the picture so far; true when any came.
    bool drawEvents(int frame)
    {
        const Board& events = doc_.boards[static_cast<std::size_t>(board_)];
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

    // Interface thread's:
    CScribbleDoc& doc_;
    ExportFormat format_;
    MovieTimeline timeline_;
    // Drawing thread's, once it started:
    ImageCanvas canvas_;
    BoardPainter painter_;
    QImage overlay_;  // the board with the arrow over it, reused
    int board_ = 0;
    int eventIndex_ = 0;
    std::optional<QPoint> pointer_;
    // Interface thread's:
    std::vector<std::int16_t> silence_;
    std::unique_ptr<VideoFile> file_;  // null once the job has ended
    QString error_;
    TimelineCursor at_;  // the frame to hand over next
    std::optional<FrameOrder> pending_;  // made, not yet taken by the drawing
    BoundedQueue<FrameOrder> orders_;
    std::thread drawing_;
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
        *error = QCoreApplication::translate("Export", "A video's width and height must be even numbers, not %1x%2")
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
        const int threads = options.jobs > 0 ? options.jobs : std::min(usableCores(), MAX_AUTO_THREADS);
        std::unique_ptr<VideoFile> file = VideoFile::create(path, codecs, size, threads, chapters, error);
        if (!file)
            return nullptr;
        auto job = std::make_unique<VideoExportJob>(doc, format, std::move(timeline), size, std::move(file));
        if (!job->start()) {
            *error = QCoreApplication::translate("Export",
                                                 "Could not export the video: not enough memory for %1x%2 pictures")
                         .arg(size.width())
                         .arg(size.height());
            return nullptr;
        }
        return job;
    } catch (const std::bad_alloc&) {
        *error = noMemory();
        return nullptr;
    }
}

}  // namespace mirvane
