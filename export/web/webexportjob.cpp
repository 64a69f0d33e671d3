#include "export/web/webexportjob.h"

#include "audio/audioconstants.h"
#include "audio/audiomanager.h"
#include "export/movietimeline.h"
#include "export/mp3stream.h"
#include "export/timelinecursor.h"
#include "export/web/webevents.h"
#include "export/web/webpage.h"
#include "export/web/webpictures.h"
#include "model/partfile.h"
#include "model/usermessage.h"
#include "model/scribbledoc.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <map>
#include <new>
#include <utility>

namespace mirvane {

namespace {

constexpr int SAMPLE_RATE = 22050;
constexpr int MP3_BYTES_PER_FRAME = 400;  // 32 kbit/s over a tenth of a second

QJsonArray paletteJson()
{
    QJsonArray colours;
    for (const std::uint32_t c : PALETTE)
        colours.append(QJsonArray{redOf(c), greenOf(c), blueOf(c)});
    return colours;
}

QJsonArray penWidthsJson()
{
    QJsonArray widths;
    for (const int w : PEN_WIDTHS)
        widths.append(w);
    return widths;
}

// Everything the player needs but the sound, read once at the start: the
// lecture may change after the export while the sound is still being encoded.
QJsonObject lectureData(const CScribbleDoc& doc, const MovieTimeline& timeline)
{
    QJsonArray pictures;
    std::map<const QImage*, int> numbers;
    const PictureNumber pictureNumber = [&](const QImage* picture) {
        if (!picture)
            return -1;
        if (const auto known = numbers.find(picture); known != numbers.end())
            return known->second;
        const QByteArray url = pictureDataUrl(*picture);
        int number = -1;
        if (!url.isEmpty()) {
            number = static_cast<int>(pictures.size());
            pictures.append(QString::fromLatin1(url));
        }
        numbers.emplace(picture, number);
        return number;
    };

    std::vector<std::uint8_t> packed;
    QJsonArray boards;
    for (int b = 0; b < timeline.boards(); ++b) {
        const Board& board = doc.boards[static_cast<std::size_t>(b)];
        const std::size_t before = packed.size();
        packBoardEvents(board, pictureNumber, packed);
        QJsonObject entry;
        entry[QStringLiteral("start")] = static_cast<double>(timeline.boardStart(b));
        entry[QStringLiteral("chunks")] = timeline.chunks(b);
        entry[QStringLiteral("events")] = board.count();
        entry[QStringLiteral("bytes")] = static_cast<double>(packed.size() - before);
        boards.append(entry);
    }

    QJsonObject data;
    data[QStringLiteral("title")] = doc.title;
    data[QStringLiteral("framesPerSecond")] = SAMPLE_RATE / CHUNK_SAMPLES;
    data[QStringLiteral("frames")] = static_cast<double>(timeline.totalFrames());
    data[QStringLiteral("boardWidth")] = BOARD_WIDTH;
    data[QStringLiteral("boardHeight")] = BOARD_HEIGHT;
    data[QStringLiteral("palette")] = paletteJson();
    data[QStringLiteral("penWidths")] = penWidthsJson();
    data[QStringLiteral("boards")] = boards;
    data[QStringLiteral("events")] = QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(packed.data()), static_cast<qsizetype>(packed.size()))
            .toBase64());
    data[QStringLiteral("pictures")] = pictures;
    // What the page keeps its place in this lecture under: the same lecture
    // exported again resumes where it was left, another starts afresh.
    data[QStringLiteral("key")] = QString::fromLatin1(
        QCryptographicHash::hash(QJsonDocument(data).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256)
            .toHex()
            .left(32));
    return data;
}

class WebExportJob final : public ExportJob {
public:
    WebExportJob(CScribbleDoc& doc, QString path, MovieTimeline timeline, int jobs)
        : doc_(doc),
          path_(std::move(path)),
          timeline_(std::move(timeline)),
          stream_(std::make_unique<Mp3Stream>(jobs)),
          at_(timeline_)
    {
        content_.title = doc.title;
        content_.lecture = lectureData(doc, timeline_);
        sound_.reserve(static_cast<std::size_t>(timeline_.totalFrames() + 1) * MP3_BYTES_PER_FRAME);
    }

    bool step() override
    {
        if (done_)
            return false;
        try {
            encodeFrame();
        } catch (const std::bad_alloc&) {
            end(QCoreApplication::translate("Export", "Could not export the web page: not enough memory to export it"));
        }
        return !done_;
    }

    void cancel() override
    {
        done_ = true;
        stream_.reset();  // stops its workers
        std::vector<std::uint8_t>().swap(sound_);
    }

    QString takeError() override { return std::exchange(error_, QString()); }

    ExportProgress progress() const override
    {
        return progressOn(timeline_, at_.board(), at_.movieFrame(), done_);
    }

    ExportFormat format() const override { return ExportFormat::WebPage; }

private:
    // The boards' frames and the pauses after them, one per step: the same
    // layout as every export, so the page's clock is the sound's.
    void encodeFrame()
    {
        if (at_.frame() == 0)
            doc_.audio->selectBoard(at_.board());
        // The frame past the board's sound is the store's silence.
        const std::int16_t* samples = at_.inPause() ? doc_.audio->silence() : doc_.audio->getChunk(at_.frame());
        stream_->encode(samples, CHUNK_SAMPLES, sound_);
        at_.advance();
        if (!at_.ended())
            return;
        stream_->endSound(sound_);
        write();
    }

    // While the workers end their last segments, the page is made and
    // written up to the sound, and the sound then a segment at a time as
    // each comes: little is left to do once the last one is done.
    void write()
    {
        QJsonObject& lecture = content_.lecture;
        lecture[QStringLiteral("soundDelay")] = static_cast<double>(stream_->latency()) / SAMPLE_RATE;
        const WebPageAround around = webPageAroundSound(content_);
        // Written aside and renamed over the old file only once complete.
        PartFile file(path_);
        bool ok = file.create() && writeAll(file, around.head);
        SoundText text;
        do {
            ok = ok && writeAll(file, text.append(reinterpret_cast<const char*>(sound_.data()), sound_.size()));
            sound_.clear();
        } while (ok && stream_->awaitMore(sound_));
        if (!ok || !writeAll(file, text.end()) || !writeAll(file, around.tail) || !file.commit()) {
            end(couldNot(Failed::Write, path_, file.errorString()));
            return;
        }
        end({});
    }

    static bool writeAll(PartFile& file, const QByteArray& bytes)
    {
        return file.write(bytes) == bytes.size() && !file.failed();
    }

    void end(QString error)
    {
        error_ = std::move(error);
        cancel();
    }

    CScribbleDoc& doc_;
    QString path_;
    MovieTimeline timeline_;
    WebPageContent content_;
    std::unique_ptr<Mp3Stream> stream_;  // null once the job has ended
    std::vector<std::uint8_t> sound_;
    TimelineCursor at_;  // the frame to encode next
    bool done_ = false;
    QString error_;
};

}  // namespace

std::unique_ptr<ExportJob> startWebPageExport(CScribbleDoc& doc, const QString& path, int jobs, QString* error)
{
    try {
        return std::make_unique<WebExportJob>(doc, path, movieTimeline(doc), jobs);
    } catch (const std::bad_alloc&) {
        doc.audio->selectBoard(0);
        if (error)
            *error =
                QCoreApplication::translate("Export", "Could not export the web page: not enough memory to export it");
        return nullptr;
    }
}

}  // namespace mirvane
