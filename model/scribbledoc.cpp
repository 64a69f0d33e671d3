/*
 * Holds a lecture's boards and sound, loads and saves them as one file, and keeps ink, sound tags,
 * positions and journal in step as boards are inserted, swapped or dropped. Loading reads into a
 * separate LectureContents and swaps it in once complete; openBoardWindows() then makes the
 * windows and ends the loading state. When the store holds no samples, loadSound() reads them
 * later from the offset kept in soundAt_. The heartbeat serves one document at a time, the one in
 * g_timerDocument.
 */
#include "model/scribbledoc.h"

#include "audio/archive.h"
#include "audio/audiomanager.h"
#include "audio/wavebackend.h"
#include "model/boardwindow.h"
#include "model/documenthost.h"
#include "model/heartbeat.h"
#include "model/iodevicestream.h"
#include "model/journal/lecturejournal.h"
#include "model/lecturefile.h"
#include "model/nativepath.h"
#include "model/partfile.h"
#include "model/usermessage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <new>
#include <vector>
#include <utility>

namespace mirvane {

namespace {

// The document that gets the ticks, or null. The heartbeat is handed onTimer() without an object,
// so onTimer() finds its document here.
CScribbleDoc* g_timerDocument = nullptr;

// Used for the first store and for each one that replaces it, so a backend given to the
// constructor stays in use after a load; with null, AudioManager is built without one.
std::unique_ptr<AudioManager> makeAudio(WaveBackend* backend)
{
    if (backend)
        return std::make_unique<AudioManager>(LECTURE_CHUNK_CAPACITY, *backend);
    return std::make_unique<AudioManager>(LECTURE_CHUNK_CAPACITY);
}

QString deleteRefusal()
{
    return QCoreApplication::translate(
        "Board", "You can only delete a board if it is empty.\nPlease erase the board before deleting it.");
}

}  // namespace

CScribbleDoc::CScribbleDoc(DocumentHost& host, Heartbeat& heartbeat, WaveBackend* backend)
    : audio(makeAudio(backend)),
      mode(EVENTKIND_PEN),
      modeBeforeImage(EVENTKIND_PEN),
      transportState(DOCSTATE_STOP),
      color(1),
      pens(makePens()),
      dashedPen(makeDashedPen()),
      host_(host),
      heartbeat_(heartbeat),
      backend_(backend)
{
}

CScribbleDoc::~CScribbleDoc()
{
    // A timer left pointing at a destroyed lecture would tick into freed memory.
    if (g_timerDocument == this)
        stopTimer();
}

bool CScribbleDoc::onNewDocument()
{
    deleteContents();
    initPens();
    return true;
}

bool CScribbleDoc::onOpenDocument(const QString& path, QString* error, SoundReading sound)
{
    QFile file;
    if (QString reason; !openForReading(file, path, &reason)) {
        if (error)
            *error = couldNot(Failed::Open, path, reason);
        return false;
    }
    try {
        IODeviceSource source(file);
        Archive ar(source);
        serialize(ar, sound);
    } catch (const LectureFileError& e) {
        if (error)
            *error = couldNot(Failed::Open, path, QString::fromStdString(e.what()));
        return false;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = couldNot(Failed::Open, path,
                              QCoreApplication::translate("LectureFile", "not enough memory to open it"));
        return false;
    }
    // Reached only after a complete read: a refused file leaves pens, title and path as they were.
    // path must name the file just read, since loadSound() opens it again and seeks to the
    // soundAt_ found in it.
    initPens();
    title = QFileInfo(path).fileName();
    this->path = path;
    return true;
}

namespace {

// Chunks per board, and those of no board in use, as one list.
std::vector<int> soundLengths(const AudioManager& store)
{
    // The extra last entry counts chunks whose tag is outside 0 to MAX_BOARDS - 1. Tags 0, 0, 1
    // and -1 give 2 at index 0, 1 at index 1 and 1 at index MAX_BOARDS.
    std::vector<int> lengths(MAX_BOARDS + 1, 0);
    for (int slot = 0; slot < store.getHighestChunk(); ++slot) {
        const int tag = store.chunkBoardTag(slot);
        ++lengths[tag >= 0 && tag < MAX_BOARDS ? static_cast<std::size_t>(tag) : MAX_BOARDS];
    }
    return lengths;
}

}  // namespace

// Reads the samples into a fresh store and swaps it in only after the checks, so a failure leaves
// the present store in use. Returns true at once when the samples are already there.
bool CScribbleDoc::loadSound(QString* error)
{
    if (audio->holdsSamples())
        return true;
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file;
    if (QString reason; !openForReading(file, path, &reason))
        return fail(couldNot(Failed::Open, path, reason));
    if (soundAt_ < 0 || !file.seek(soundAt_))
        return fail(
            couldNot(Failed::Open, path, QCoreApplication::translate("LectureFile", "damaged: ends inside the sound")));
    std::unique_ptr<AudioManager> fresh = makeAudio(backend_);
    try {
        IODeviceSource source(file);
        Archive ar(source);
        readLectureSound(ar, *fresh);
    } catch (const LectureFileError& e) {
        return fail(couldNot(Failed::Open, path, QString::fromStdString(e.what())));
    } catch (const std::bad_alloc&) {
        return fail(
            couldNot(Failed::Open, path, QCoreApplication::translate("LectureFile", "not enough memory to open it")));
    }
    // The file was rewritten since it was opened: its boards may not be ours.
    if (soundLengths(*fresh) != soundLengths(*audio))
        return fail(couldNot(Failed::Open, path,
                             QCoreApplication::translate("LectureFile", "it changed while it was being read")));
    // The board selection lives in the store, so it is carried over before the swap. The old store
    // dies with fresh on return: pointers or references into it must not be kept across this call.
    fresh->selectBoard(audio->getCurrentBoard());
    std::swap(audio, fresh);
    return true;
}

bool CScribbleDoc::onSaveDocument(const QString& path, QString* error)
{
    // Written beside the old file and renamed over it, so a failed save never
    // destroys the lecture that was there; and only over a regular file.
    if (const QString problem = saveTargetProblem(path); !problem.isEmpty()) {
        if (error)
            *error = couldNot(Failed::Save, path, problem);
        return false;
    }
    PartFile file(path);
    if (!file.create()) {
        if (error)
            *error = couldNot(Failed::Save, path, file.errorString());
        return false;
    }
    IODeviceSink sink(file);
    QString reason;
    try {
        Archive ar(sink);
        serialize(ar);
    } catch (const ArchiveError&) {
        reason = sink.errorString();
        file.discard();
    } catch (const std::bad_alloc&) {
        reason = QCoreApplication::translate("LectureFile", "not enough memory to save it");
        file.discard();
    }
    // With a reason already set, commit() is not called, so a half-written part cannot replace the
    // target. Without one, commit() decides, and the message comes from file.errorString().
    if (!reason.isEmpty() || !file.commit()) {
        if (error)
            *error = couldNot(Failed::Save, path, reason.isEmpty() ? file.errorString() : reason);
        return false;
    }
    title = QFileInfo(path).fileName();
    this->path = path;
    // What was journaled is in the file now: the journal starts again on it,
    // and the old one is gone before anyone is told the lecture is saved.
    if (journal)
        journal->restart();
    host_.setModified(false);
    return true;
}

void CScribbleDoc::onCloseDocument()
{
    stopTimer();
}

void CScribbleDoc::deleteContents()
{
    for (Board& board : boards)
        board.removeAll();
}

// Resets the transport state, mode and colour as well as the pens, so a new or freshly opened
// lecture starts stopped, with the pen and colour 1.
void CScribbleDoc::initPens()
{
    pens = makePens();
    dashedPen = makeDashedPen();
    transportState = DOCSTATE_STOP;
    mode = EVENTKIND_PEN;
    color = 1;
}

// The archive's direction decides between saving and loading; sound matters only for loading.
// After a successful read loading stays true until openBoardWindows() clears it, and only a
// failure puts the earlier value back here.
void CScribbleDoc::serialize(Archive& ar, SoundReading sound)
{
    if (ar.isStoring()) {
        writeLecture(ar, boardCount, boards, *audio);
        return;
    }
    const bool wasLoading = loading;
    loading = true;
    LectureContents contents;
    contents.audio = makeAudio(backend_);
    try {
        readLecture(ar, contents, sound);
    } catch (...) {
        loading = wasLoading;  // a refused file leaves the open lecture usable
        throw;
    }
    // Only a file read to its end replaces what this document held.
    boardCount = contents.boardCount;
    // Swapped, not copied: the former boards and sound go into contents and are freed with it on
    // return.
    std::swap(boards, contents.boards);
    std::swap(audio, contents.audio);
    soundAt_ = contents.soundAt;
    // Placeholders: openBoardWindows() later sets the position of each board in use to the end of
    // its sound.
    boardPosition.fill(0);
    nextViewBoard = 0;
    insertAt = -1;
    justLoaded = true;
}

// Moves the board to the end by swapping it with its successors, then drops the last number, so
// the others keep their order: deleting board 1 of four swaps it to 2, then to 3, and leaves
// three. A single remaining board is not dropped, yet the answer is true.
bool CScribbleDoc::deleteBoard(BoardWindow& closing)
{
    if (!host_.canCloseFrame(closing))
        return false;
    if (boardCount == 1)
        return true;
    const int b = closing.boardIndex();
    if (b < 0 || b >= boardCount)
        return false;
    if (!boards[static_cast<std::size_t>(b)].isEmpty()) {
        host_.messageBox(&closing, deleteRefusal(), QCoreApplication::translate("Board", "Message"));
        return false;
    }
    while (closing.boardIndex() < boardCount - 1) {
        const int before = closing.boardIndex();
        closing.swapWithNext();
        if (closing.boardIndex() == before)
            return false;  // no window showed the next board; keep the numbering whole
    }
    dropLastBoard();
    host_.setModified(true);
    return true;
}

// Only the count falls; the slot in boards stays. deleteBoard() lets only an empty board get here,
// so appendEmptyBoard() can hand the slot out again without clearing ink.
void CScribbleDoc::dropLastBoard()
{
    boardCount -= 1;
    if (journal)
        journal->noteBoardDropped();
}

// Swaps board b with the one after it, so b may be at most boardCount - 2: 0 or 1 with three
// boards. Ink, sound tags and positions must move together, or a board would play another's sound.
// The selected sound and the focus follow the board that moves up to b + 1.
bool CScribbleDoc::swapBoards(int b, BoardWindow* runner)
{
    if (b < 0 || b + 1 >= boardCount)
        return false;
    if (journal)
        journal->noteSwap(b);
    audio->swapBoardTags(b, b + 1);
    audio->selectBoard(b + 1);
    focusBoard = b + 1;
    focusView = runner;
    std::swap(boardPosition[static_cast<std::size_t>(b)], boardPosition[static_cast<std::size_t>(b + 1)]);
    std::swap(boards[static_cast<std::size_t>(b)], boards[static_cast<std::size_t>(b + 1)]);
    host_.setModified(true);
    return true;
}

bool CScribbleDoc::insertBoard(int b)
{
    if (boardCount >= MAX_BOARDS || b < 0 || b >= boardCount)
        return false;
    if (journal)
        journal->noteInsert(b);
    // Taken before appendEmptyBoard() raises the count, while boardCount is still the new board's
    // number. With three boards and b = 0, the new one is number 3, and insertAt = 1 records the
    // place wanted for it right after b.
    nextViewBoard = boardCount;
    appendEmptyBoard();
    insertAt = b + 1;
    host_.setModified(true);
    host_.createBoardWindow();
    host_.updateAllWindows();
    return true;
}

bool CScribbleDoc::appendEmptyBoard()
{
    if (boardCount >= MAX_BOARDS)
        return false;
    boardCount += 1;
    // A deleted board's sound stays under its last number, the one the new
    // board takes now: the new board starts without it.
    audio->selectBoard(boardCount - 1);
    audio->truncate(0);
    return true;
}

// To be called after a load. Starts at 1, making one window fewer than there are boards. The
// positions need the sound counts, so each board is selected in turn, which leaves the last one
// selected; 40 chunks give position 40. loading is cleared last, so both updates still run with it
// set.
void CScribbleDoc::openBoardWindows()
{
    justLoaded = false;
    for (int b = 1; b < boardCount; ++b)
        host_.createBoardWindow();
    host_.updateAllWindows();
    for (int b = 0; b < boardCount; ++b) {
        audio->selectBoard(b);
        boardPosition[static_cast<std::size_t>(b)] = audio->boardChunkCount();
    }
    host_.updateAllWindows();
    loading = false;
}

void CScribbleDoc::startTimer()
{
    // The former owner stops first, on its own heartbeat; stopTimer() also clears g_timerDocument,
    // so it has to run before this document is entered there.
    if (g_timerDocument)
        g_timerDocument->stopTimer();
    g_timerDocument = this;
    heartbeat_.start(&CScribbleDoc::onTimer);
}

void CScribbleDoc::stopTimer()
{
    heartbeat_.stop();
    g_timerDocument = nullptr;
}

CScribbleDoc* CScribbleDoc::timerDocument()
{
    return g_timerDocument;
}

void CScribbleDoc::onTimer()
{
    // A tick that finds no owner, or an owner without a focused window, is dropped.
    if (g_timerDocument && g_timerDocument->focusView)
        g_timerDocument->focusView->tick(HEARTBEAT_TICK_CODE);
}

}  // namespace mirvane
