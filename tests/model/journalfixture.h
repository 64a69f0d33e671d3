#pragma once

// A lecture with its journal in a private folder, and the means to stop it
// dead and rebuild what a later start would find.

#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "model/headlesshost.h"
#include "model/journal/journalrecovery.h"
#include "model/journal/lecturejournal.h"
#include "model/scribbledoc.h"

#include "fakehosts.h"
#include "soundfill.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace mirvane::test {

// A freehand stroke and its marker, as the board window records one.
inline void stroke(CScribbleDoc& doc, int board, int x)
{
    doc.recordPoint(board, EVENTPHASE_DOWN, x, 10);
    doc.recordPoint(board, EVENTPHASE_DRAG, x, 10);
    doc.recordPoint(board, EVENTPHASE_DRAG, x + 7, 30);
    doc.recordPoint(board, EVENTPHASE_UP, x + 7, 30);
    doc.recordPoint(board, EVENTPHASE_NONE, 0, 0, EVENTKIND_ENDMARK);
}

// n chunks of sound recorded on a board, which is then stopped at its end.
inline void recordSound(CScribbleDoc& doc, int board, int n, std::int16_t value)
{
    addSound(*doc.audio, board, n, value);
    doc.boardPosition[static_cast<std::size_t>(board)] = doc.audio->boardChunkCount();
}

inline QImage testPicture(int w, int h, QRgb seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, seed ^ static_cast<QRgb>(x * 977 + y * 131));
    return image;
}

// Places a picture as Import Image and two clicks do.
inline void placePicture(CScribbleDoc& doc, int board, const QImage& picture)
{
    doc.pendingImage = std::make_shared<QImage>(picture);
    doc.modeBeforeImage = doc.mode;
    doc.mode = EVENTKIND_IMAGE;
    doc.cornerIdle = 1;
    for (const auto& [x, y] : {std::pair{300, 200}, std::pair{100, 50}}) {
        doc.recordPoint(board, EVENTPHASE_DOWN, x, y);
        doc.recordPoint(board, EVENTPHASE_DRAG, x, y);
        doc.recordPoint(board, EVENTPHASE_UP, x, y);
    }
    doc.recordPoint(board, EVENTPHASE_NONE, 0, 0, EVENTKIND_ENDMARK);
}

// Appends a picture that keeps the file it came as, in format, as slides do.
inline void placeFilePicture(CScribbleDoc& doc, int board, const QImage& picture, const char* format)
{
    QByteArray file;
    QBuffer out(&file);
    out.open(QIODevice::WriteOnly);
    QImageWriter(&out, format).write(picture);
    const JournalHook hook(doc.journal, board);
    Event e;
    e.kind = EVENTKIND_IMAGE;
    e.phase = EVENTPHASE_DOWN;
    e.frame = doc.audio->boardChunkCount();
    e.x = 100;
    e.y = 50;
    e.width = 400;
    e.height = 300;
    e.setImage(EventPicture(picture, file));
    Board& events = doc.boards[static_cast<std::size_t>(board)];
    events.append(e);
    e.releaseImage();
    Event marker;
    marker.kind = EVENTKIND_ENDMARK;
    marker.frame = e.frame;
    events.append(marker);
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every field the lecture file holds, and every chunk of every board.
inline void expectSameLecture(CScribbleDoc& want, CScribbleDoc& got)
{
    ASSERT_EQ(got.boardCount, want.boardCount);
    for (int b = 0; b < want.boardCount; ++b) {
        const Board& x = want.boards[static_cast<std::size_t>(b)];
        const Board& y = got.boards[static_cast<std::size_t>(b)];
        ASSERT_EQ(y.count(), x.count()) << "board " << b;
        for (int i = 0; i < x.count(); ++i) {
            SCOPED_TRACE(testing::Message() << "board " << b << " event " << i);
            EXPECT_EQ(y[i].frame, x[i].frame);
            EXPECT_EQ(y[i].x, x[i].x);
            EXPECT_EQ(y[i].y, x[i].y);
            EXPECT_EQ(y[i].color, x[i].color);
            EXPECT_EQ(y[i].kind, x[i].kind);
            EXPECT_EQ(y[i].phase, x[i].phase);
            if (x[i].holdsPicture()) {
                EXPECT_EQ(y[i].width, x[i].width);
                EXPECT_EQ(y[i].height, x[i].height);
                const auto a = x[i].image.get();
                const auto c = y[i].image.get();
                ASSERT_TRUE(a && c);
                EXPECT_EQ(c->convertToFormat(QImage::Format_RGB32), a->convertToFormat(QImage::Format_RGB32));
                // A picture that came as a file goes on as that file.
                if (!x[i].image.fileBytes().isEmpty()) {
                    EXPECT_EQ(y[i].image.fileBytes(), x[i].image.fileBytes());
                }
            }
        }
    }
    for (int b = 0; b < want.boardCount; ++b) {
        want.audio->selectBoard(b);
        got.audio->selectBoard(b);
        ASSERT_EQ(got.audio->boardChunkCount(), want.audio->boardChunkCount()) << "sound of board " << b;
        for (int f = 0; f < want.audio->boardChunkCount(); ++f)
            ASSERT_EQ(std::memcmp(got.audio->getChunk(f), want.audio->getChunk(f), CHUNK_BYTES), 0)
                << "board " << b << " frame " << f;
    }
}

// A lecture as the program holds one: windows from the fake framework, and
// its journal in a folder of its own.
struct JournalFixture {
    JournalFixture() : journal(std::make_unique<LectureJournal>(lecture.doc, folder.path())) {}

    CScribbleDoc& doc() { return lecture.doc; }

    // The program dies here: whatever reached the disk is all that is left.
    QByteArray crash()
    {
        EXPECT_TRUE(journal->waitUntilWritten());
        const QString path = journal->filePath();
        QByteArray bytes = readAll(path);
        journal.reset();
        return bytes;
    }

    QTemporaryDir folder;
    DocFixture lecture;
    std::unique_ptr<LectureJournal> journal;
};

// What a later start builds from a journal, in a document of its own.
struct Recovered {
    Recovered() = default;
    HeadlessHost host;
    NullWaveBackend backend;
    CScribbleDoc doc{host, host, &backend};
    RecoverySummary summary;
    QString error;
    bool ok = false;

    static std::unique_ptr<Recovered> fromBytes(const QByteArray& bytes, bool useBase = true)
    {
        auto r = std::make_unique<Recovered>();
        r->ok = recoverJournalBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()), r->doc,
                                    &r->summary, &r->error, useBase);
        return r;
    }
};

}  // namespace mirvane::test
