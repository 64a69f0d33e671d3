// A lecture stopped dead after a sequence of work comes back from its journal
// exactly as the program showed it at the last record written.

#include "journalfixture.h"

#include "model/iodevicestream.h"

#include <QFileInfo>

#include <functional>

namespace mirvane::test {
namespace {

// One row of the replay test. The work runs against a live fixture, and its name also becomes part
// of the test's name, so two rows must still differ once punctuation has turned into underscores.
struct Sequence {
    const char* name;
    std::function<void(JournalFixture&)> work;
    bool onBase = false;  // the work saves the lecture part way
};

// googletest finds this by argument lookup and uses it in failure output; without it a Sequence
// would be printed as raw bytes.
void PrintTo(const Sequence& s, std::ostream* os)
{
    *os << s.name;
}

void insertAfter(JournalFixture& f, int board)
{
    f.doc().insertBoard(board);
}

// The board has to be selected first, because boardChunkCount takes no board and answers for the
// selected one.
void selectAtEnd(CScribbleDoc& doc, int board)
{
    doc.audio->selectBoard(board);
    doc.boardPosition[static_cast<std::size_t>(board)] = doc.audio->boardChunkCount();
}

const Sequence kSequences[] = {
    {"strokes on one board",
     [](JournalFixture& f) {
         stroke(f.doc(), 0, 100);
         stroke(f.doc(), 0, 200);
     }},
    {"drawing while recording, the heartbeat taking the sound",
     [](JournalFixture& f) {
         CScribbleDoc& d = f.doc();
         d.transportState = DOCSTATE_RECORD;
         for (int i = 0; i < 6; ++i) {
             addSound(*d.audio, 0, 1, static_cast<std::int16_t>(100 + i));
             stroke(d, 0, 10 * i);
             // Ticks come at i = 0, 2 and 4 only, so the chunks of rounds 1, 3 and 5 get no tick
             // in their own round.
             if (i % 2 == 0)
                 f.journal->tick();
         }
         // These two chunks are followed by neither a stroke nor a tick in this sequence; the tick
         // in the test body is the last chance to journal them. The board then stands at 6 + 2 =
         // 8.
         addSound(*d.audio, 0, 2, 7);
         d.transportState = DOCSTATE_STOP;
         d.boardPosition[0] = d.audio->boardChunkCount();
     }},
    {"saved part way, then more",
     [](JournalFixture& f) {
         CScribbleDoc& d = f.doc();
         recordSound(d, 0, 3, 11);
         stroke(d, 0, 100);
         QString error;
         // A failed ASSERT leaves only this lambda, not the test that called it. The file goes
         // into the fixture's folder, which outlives crash(), so recovery can still load it as the
         // base.
         ASSERT_TRUE(d.onSaveDocument(f.folder.filePath("saved.lec"), &error)) << error.toStdString();
         stroke(d, 0, 300);
         recordSound(d, 0, 2, 12);
     },
     true},
    {"undo the last action, then undo falls back to kill",
     [](JournalFixture& f) {
         CScribbleDoc& d = f.doc();
         recordSound(d, 0, 2, 5);
         stroke(d, 0, 100);
         stroke(d, 0, 200);
         d.undoInCurrentFrame(0);
         d.undoInCurrentFrame(0);
         stroke(d, 0, 400);
     }},
    {"kill from an earlier frame, then record again",
     [](JournalFixture& f) {
         CScribbleDoc& d = f.doc();
         stroke(d, 0, 10);
         recordSound(d, 0, 3, 21);
         stroke(d, 0, 20);
         recordSound(d, 0, 2, 22);
         stroke(d, 0, 30);
         // Puts the sound into the journal before the kill, so that replay has to take recorded
         // chunks away again and not merely miss chunks it never saw.
         f.journal->tick();
         // Five chunks exist by now, and the strokes at 20 and 30 were drawn with the board at 3
         // and 5. Going back to 2 puts the kill point before both of them.
         d.boardPosition[0] = 2;
         d.killFromCurrentFrame(0);
         recordSound(d, 0, 2, 23);
         stroke(d, 0, 40);
     }},
    {"an inserted board with work on it",
     [](JournalFixture& f) {
         CScribbleDoc& d = f.doc();
         recordSound(d, 0, 2, 31);
         stroke(d, 0, 10);
         insertAfter(f, 0);
         insertAfter(f, 0);  // lands between the first two
         // Board 1 is the one inserted last; the first inserted board has moved on to 2 and stays
         // empty. A replay that mixed up the two would show the three chunks on the wrong board.
         selectAtEnd(d, 1);
         recordSound(d, 1, 3, 32);
         stroke(d, 1, 50);
     }},
    {"swapping boards with their sound",
     [](JournalFixture& f) {
         CScribbleDoc& d = f.doc();
         recordSound(d, 0, 2, 41);
         stroke(d, 0, 10);
         insertAfter(f, 0);
         selectAtEnd(d, 1);
         recordSound(d, 1, 4, 42);
         stroke(d, 1, 20);
         f.lecture.host.windowOf(0)->swapWithNext();
         // Board 0 is now the one that had four chunks, so its end must be read again after the
         // swap; the old position of 2 belonged to the other sound.
         selectAtEnd(d, 0);
         stroke(d, 0, 30);
     }},
    {"deleting an empty board in the middle",
     [](JournalFixture& f) {
         CScribbleDoc& d = f.doc();
         stroke(d, 0, 10);
         insertAfter(f, 0);
         insertAfter(f, 1);
         selectAtEnd(d, 2);
         recordSound(d, 2, 2, 51);
         stroke(d, 2, 20);
         selectAtEnd(d, 1);
         recordSound(d, 1, 1, 52);  // sound does not keep a board from going
         // Board 1 has sound but no Events. Once it goes, the board behind it moves down from 2 to
         // 1 and must bring its stroke and two chunks along.
         ASSERT_TRUE(d.deleteBoard(*f.lecture.host.windowOf(1)));
     }},
    {"a deleted board's number taken by a new board",
     [](JournalFixture& f) {
         CScribbleDoc& d = f.doc();
         insertAfter(f, 0);
         selectAtEnd(d, 1);
         recordSound(d, 1, 3, 61);
         ASSERT_TRUE(d.deleteBoard(*f.lecture.host.windowOf(1)));
         // The new board gets index 1 again and starts without sound. If replay left the three
         // chunks of the deleted board there, the chunk counts would differ in the final
         // comparison.
         insertAfter(f, 0);
         selectAtEnd(d, 1);
         stroke(d, 1, 10);
     }},
    {"an imported picture placed between strokes",
     [](JournalFixture& f) {
         CScribbleDoc& d = f.doc();
         stroke(d, 0, 10);
         placePicture(d, 0, testPicture(13, 7, 0x00336699));
         stroke(d, 0, 20);
     }},
    {"a slide kept as the PNG it came as",
     [](JournalFixture& f) {
         CScribbleDoc& d = f.doc();
         stroke(d, 0, 10);
         // For a picture with file bytes the comparison checks those bytes as well as the pixels,
         // so a replay that encoded the picture anew could fail even with every pixel right.
         placeFilePicture(d, 0, testPicture(40, 30, 0x00cc3300), "png");
         stroke(d, 0, 20);
     }},
    {"chunks the heartbeat had not seen when the focus moved",
     [](JournalFixture& f) {
         CScribbleDoc& d = f.doc();
         insertAfter(f, 0);
         selectAtEnd(d, 0);
         stroke(d, 0, 10);
         addSound(*d.audio, 0, 3, 71);  // no tick: the recorder's last chunks
         // The only tick comes in the test body, when board 1 is already selected. The three
         // chunks must be journaled for board 0 all the same.
         selectAtEnd(d, 1);             // as a focus change does
         stroke(d, 1, 20);
     }},
};

class JournalReplay : public testing::TestWithParam<Sequence> {};

TEST_P(JournalReplay, RecoversExactlyTheLectureAtTheKillPoint)
{
    JournalFixture f;
    GetParam().work(f);
    // Takes in sound that came after the last Event. It must precede crash(), which waits for the
    // writing, reads the file and then destroys the journal.
    f.journal->tick();
    const QByteArray bytes = f.crash();
    const auto r = Recovered::fromBytes(bytes);
    ASSERT_TRUE(r->ok) << r->error.toStdString();
    EXPECT_EQ(r->summary.baseUsed, GetParam().onBase) << r->summary.message.toStdString();
    EXPECT_EQ(r->summary.message.isEmpty(), true) << r->summary.message.toStdString();
    // The reader must accept the journal to its last byte; a smaller number would mean that a
    // record was cut or damaged.
    EXPECT_EQ(r->summary.validBytes, static_cast<std::size_t>(bytes.size()));
    // The live document outlasts the crash, which destroys only the journal, and so serves as the
    // expected result. The comparison selects each board in turn in both documents.
    expectSameLecture(f.doc(), r->doc);
}

INSTANTIATE_TEST_SUITE_P(Sequences, JournalReplay, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores: "a
                             // deleted board's number" becomes "a_deleted_board_s_number". The
                             // cast is needed because isalnum is undefined for negative char
                             // values.
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(JournalRecovery, SummaryCountsBoardsFramesAndEndMarkers)
{
    JournalFixture f;
    f.doc().title = QStringLiteral("Lecture7");
    recordSound(f.doc(), 0, 4, 3);
    stroke(f.doc(), 0, 10);
    stroke(f.doc(), 0, 20);
    f.doc().insertBoard(0);
    f.journal->tick();
    const auto r = Recovered::fromBytes(f.crash());
    ASSERT_TRUE(r->ok);
    EXPECT_EQ(r->summary.title, QStringLiteral("Lecture7"));
    EXPECT_EQ(r->doc.title, QStringLiteral("Lecture7"));
    EXPECT_EQ(r->summary.boards, 2);
    EXPECT_EQ(r->summary.soundFrames, 4);
    // Two strokes make ten Events but only two end markers, and the markers are what is counted.
    EXPECT_EQ(r->summary.drawingActions, 2);
    EXPECT_TRUE(r->summary.basePath.isEmpty());
    // Ready for its windows as a loaded lecture is.
    EXPECT_TRUE(r->doc.justLoaded);
    EXPECT_EQ(r->doc.insertAt, -1);
}

// Lecture files for the base tests: one with a stroke and sound.
QString writeBase(const QString& path)
{
    DocFixture d;
    recordSound(d.doc, 0, 3, 9);
    stroke(d.doc, 0, 500);
    QString error;
    EXPECT_TRUE(d.doc.onSaveDocument(path, &error)) << error.toStdString();
    return path;
}

// A lecture opened from a saved file, worked on with a journal and then stopped; bytes keeps the
// journal's contents after the journal itself is gone.
struct OpenedFixture {
    explicit OpenedFixture(const QString& base)
    {
        QString error;
        EXPECT_TRUE(lecture.doc.onOpenDocument(base, &error)) << error.toStdString();
        lecture.doc.openBoardWindows();
        // Work goes on after the sound of the base: with the file from writeBase the board stands
        // at 3 before the first new stroke.
        lecture.doc.audio->selectBoard(0);
        lecture.doc.boardPosition[0] = lecture.doc.audio->boardChunkCount();
        // Made only after the file is open, so the journal holds the new work alone: two strokes
        // and two chunks. What the base held has to come from the base file.
        journal = std::make_unique<LectureJournal>(lecture.doc, folder.path());
        stroke(lecture.doc, 0, 10);
        recordSound(lecture.doc, 0, 2, 77);
        stroke(lecture.doc, 0, 20);
        journal->tick();
        EXPECT_TRUE(journal->waitUntilWritten());
        bytes = readAll(journal->filePath());
        journal.reset();
    }
    QTemporaryDir folder;
    DocFixture lecture;
    // Declared after lecture and folder, and so destroyed before them if it still exists; the
    // journal works on that document and writes into that folder.
    std::unique_ptr<LectureJournal> journal;
    QByteArray bytes;
};

TEST(JournalRecovery, AnUnchangedBaseIsLoadedAndTheJournalReplayedOntoIt)
{
    QTemporaryDir dir;
    OpenedFixture f(writeBase(dir.filePath("base.lec")));
    const auto r = Recovered::fromBytes(f.bytes);
    ASSERT_TRUE(r->ok) << r->error.toStdString();
    EXPECT_TRUE(r->summary.baseUsed);
    EXPECT_TRUE(r->summary.message.isEmpty()) << r->summary.message.toStdString();
    EXPECT_EQ(r->doc.path, dir.filePath("base.lec"));
    expectSameLecture(f.lecture.doc, r->doc);
}

TEST(JournalRecovery, AChangedOrMissingBaseGivesANewLectureWithTheJournalsWorkOnly)
{
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "changed");
        QTemporaryDir dir;
        const QString base = writeBase(dir.filePath("base.lec"));
        // The journal is finished while the base is still intact; only then is the base removed or
        // overwritten, as if it happened between two starts of the program.
        OpenedFixture f(base);
        if (missing) {
            ASSERT_TRUE(QFile::remove(base));
        } else {
            // Another lecture saved over it.
            DocFixture other;
            stroke(other.doc, 0, 1);
            ASSERT_TRUE(other.doc.onSaveDocument(base, nullptr));
        }
        const auto r = Recovered::fromBytes(f.bytes);
        ASSERT_TRUE(r->ok) << r->error.toStdString();
        EXPECT_FALSE(r->summary.baseUsed);
        EXPECT_TRUE(r->summary.message.contains(QStringLiteral("new lecture"))) << r->summary.message.toStdString();
        EXPECT_TRUE(r->doc.path.isEmpty());
        // The base held one stroke (5 Events) and 3 frames: what follows them.
        const Board& live = f.lecture.doc.boards[0];
        const Board& got = r->doc.boards[0];
        // The live board has 15 Events, 5 from the base and 10 journaled, so 10 must remain.
        ASSERT_EQ(got.count(), live.count() - 5);
        for (int i = 0; i < got.count(); ++i) {
            EXPECT_EQ(got[i].x, live[i + 5].x);
            // Indexes shift by 5, but frame numbers stay those of the live lecture and are not
            // counted anew from the missing base.
            EXPECT_EQ(got[i].frame, live[i + 5].frame);
        }
        // One value for each chunk: the two journaled chunks of 77 and none of the base's three
        // chunks of 9.
        EXPECT_EQ(soundOf(*r->doc.audio, 0), (std::vector<std::int16_t>{77, 77}));
    }
}

// A file that, like the recorder's thread, gets a new chunk of sound into
// the lecture every time a block of the lecture is written to it.
class RecordingFile : public QFile {
public:
    RecordingFile(const QString& path, AudioManager& audio) : QFile(path), audio_(audio) {}
    int chunksAdded = 0;

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        // Each chunk gets its own value, 900, 901 and so on, so a lost, doubled or swapped chunk
        // shows up in the comparison.
        const std::vector<std::int16_t> chunk(CHUNK_SAMPLES, static_cast<std::int16_t>(900 + chunksAdded));
        // Passing the current count as the frame appends the chunk to the end of the selected
        // board, before the block itself is written.
        audio_.processChunk(chunk.data(), audio_.boardChunkCount());
        ++chunksAdded;
        return QFile::writeData(data, len);
    }

private:
    AudioManager& audio_;
};

// What saving does, through the file above: the sound written is what had
// arrived when its block began, and the journal starts again on the file.
void saveWhileRecording(CScribbleDoc& doc, LectureJournal& journal, const QString& path)
{
    {
        // The inner block destroys the archive, the sink and the file, in that order, so the file
        // is closed before the journal starts again on it.
        RecordingFile file(path, *doc.audio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        IODeviceSink sink(file);
        Archive ar(sink);
        doc.serialize(ar);
        // With no chunk added during the save, the test would pass without having tried anything.
        ASSERT_GT(file.chunksAdded, 0);
    }
    doc.path = path;
    doc.title = QFileInfo(path).fileName();
    journal.restart();
}

TEST(JournalRecovery, ChunksRecordedWhileSavingAreJournaledAfterTheSavedFile)
{
    JournalFixture f;
    CScribbleDoc& d = f.doc();
    recordSound(d, 0, 2, 1);
    stroke(d, 0, 10);
    d.insertBoard(0);
    selectAtEnd(d, 1);
    d.transportState = DOCSTATE_RECORD;
    // Enough sound that the archive passes some of it to the file before its end.
    addSound(*d.audio, 1, 400, 2);
    stroke(d, 1, 20);
    f.journal->tick();
    const QString saved = f.folder.filePath("saved.lec");
    saveWhileRecording(d, *f.journal, saved);
    addSound(*d.audio, 1, 3, 3);
    f.journal->tick();
    d.transportState = DOCSTATE_STOP;

    // The file lacks the chunks that came during the save.
    Recovered fromFile;
    QString error;
    ASSERT_TRUE(fromFile.doc.onOpenDocument(saved, &error)) << error.toStdString();
    fromFile.doc.audio->selectBoard(1);
    d.audio->selectBoard(1);
    // Three chunks were added after the save. A strict less-than proves that the file lacks more
    // than those, so at least one chunk of the save itself can come only from the journal.
    ASSERT_LT(fromFile.doc.audio->boardChunkCount() + 3, d.audio->boardChunkCount());

    const auto r = Recovered::fromBytes(f.crash());
    ASSERT_TRUE(r->ok) << r->error.toStdString();
    EXPECT_TRUE(r->summary.baseUsed);
    EXPECT_TRUE(r->summary.message.isEmpty()) << r->summary.message.toStdString();
    // Board 1 must hold the file's chunks, then those that came during the save, then the last
    // three, with no gap and no repeat where file and journal meet.
    expectSameLecture(d, r->doc);
}

}  // namespace
}  // namespace mirvane::test
