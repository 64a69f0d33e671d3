#pragma once

// One open lecture: its 100 boards, its sound, palette and pens, and the
// shared state of the user's work (tool, colour, transport, play heads,
// pending shapes, export progress). Interface thread only.

#include "model/board.h"
#include "model/boardpoint.h"
#include "model/palette.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace mirvane {

class Archive;
class AudioManager;
class BoardWindow;
class DocumentHost;
class Heartbeat;
class LectureJournal;
class WaveBackend;

constexpr int MAX_BOARDS = 100;

constexpr int DOCSTATE_STOP = 1;
constexpr int DOCSTATE_RECORD = 2;
constexpr int DOCSTATE_PLAY = 3;
constexpr int DOCSTATE_BACKWARD = 4;
constexpr int DOCSTATE_FASTBACKWARD = 5;
constexpr int DOCSTATE_EXPORT = 6;
constexpr int DOCSTATE_FORWARD = 7;
constexpr int DOCSTATE_FASTFORWARD = 8;
// New boards are being made from pages: the lecture stays as it is meanwhile.
constexpr int DOCSTATE_IMPORT = 9;

constexpr int HEARTBEAT_TICK_CODE = 18;

// How much of a lecture file's sound an open takes: all of it, or only how
// long each board is, for those who draw or describe the boards and never
// play them (see loadSound).
enum class SoundReading { Samples, LengthsOnly };

struct SeekClock {
    std::int64_t seconds = 0;
    int milliseconds = 0;
};

class CScribbleDoc {
public:
    // backend: the wave devices for this lecture's sound; null takes the process's.
    CScribbleDoc(DocumentHost& host, Heartbeat& heartbeat, WaveBackend* backend = nullptr);
    ~CScribbleDoc();
    CScribbleDoc(const CScribbleDoc&) = delete;
    CScribbleDoc& operator=(const CScribbleDoc&) = delete;

    // Life cycle. A failed open leaves this document to be discarded by the caller.
    bool onNewDocument();
    bool onOpenDocument(const QString& path, QString* error, SoundReading sound = SoundReading::Samples);
    // After an open with SoundReading::LengthsOnly: reads the samples from
    // the same file, once it is clear they are needed. True at once when
    // they are held already; on failure the lengths stay as they were.
    bool loadSound(QString* error);
    bool onSaveDocument(const QString& path, QString* error);
    void onCloseDocument();
    void deleteContents();
    void initPens();
    void serialize(Archive& ar, SoundReading sound = SoundReading::Samples);

    // Boards.
    bool deleteBoard(BoardWindow& closing);
    bool swapBoards(int b, BoardWindow* runner);
    bool insertBoard(int b);
    void openBoardWindows();
    // The document's part of inserting and deleting: an empty board after the
    // last (false at 100 boards), and the last one dropping out.
    bool appendEmptyBoard();
    void dropLastBoard();

    // Drawing (eventrecording.cpp). The store must have the edited board
    // selected: its length is the frame that new Events are stamped with.
    bool canEdit(int board) const;
    // Whether the current tool's shape waits for a further click.
    bool shapePending(int board) const;
    // One press (DOWN), drag (DRAG) or release (UP) point in board units, or
    // an end-of-action marker (NONE with kindOverride EVENTKIND_ENDMARK);
    // kindOverride -1 records the point as the current mode. True when Events
    // were appended: [*firstOut, *lastOut] is then what to draw. Both pointers
    // are optional; pass both to be told the range.
    bool recordPoint(int board, int phase, int x, int y, int kindOverride = -1,
                     int* firstOut = nullptr, int* lastOut = nullptr);
    // Escape: ends an open series (closing it back to its first point when it
    // is a closed one) and drops a pending centre or corner. True when a
    // closing segment was appended; [*firstOut, *lastOut] is then its range to
    // draw, and neither is touched otherwise. Both pointers are optional.
    bool finishPendingShape(int board, int* firstOut = nullptr, int* lastOut = nullptr);
    // Removes the last action of the current frame. True when it went back to
    // an earlier marker in that frame; false when it did not apply or fell
    // back to killFromCurrentFrame (no earlier marker in the frame).
    bool undoInCurrentFrame(int board);
    // Cuts the board's sound and Events at its play head (stopped only).
    void killFromCurrentFrame(int board);

    // The application-wide timer.
    void startTimer();
    void stopTimer();
    static CScribbleDoc* timerDocument();

    DocumentHost& host() { return host_; }

    // Fields, in this order.
    std::unique_ptr<AudioManager> audio;
    int mode;
    int modeBeforeImage;
    int transportState;
    int color;
    SeekClock seekClock;
    std::array<int, MAX_BOARDS> boardPosition{};
    std::array<Pen, PEN_COUNT> pens;
    Pen dashedPen;
    int exportBoard = 0;
    int exportFrame = 0;
    int exportEventIndex = 0;
    int exportKind = 0;
    int exportFrameBase = 0;
    int exportPointerShown = 0;
    int boardCount = 1;
    int nextViewBoard = 0;
    int insertAt = 0;
    int focusBoard = -1;
    bool justLoaded = false;
    bool loading = false;
    BoardWindow* focusView = nullptr;
    bool timerStarted = false;

    // Tool options and pending points.
    int series = 1;
    int seriesIdle = 1;
    int closed = 1;
    int arrowheads = 0;
    int alignment = 0;
    int alignmentChosen = 0;
    int segmentCount = 0;
    int circleIdle = 1;
    BoardPoint circleCentre;
    int circleThick = 0;
    int fixedRadius = -1;
    int cornerIdle = 1;
    BoardPoint firstCorner;
    int gridColumns = 1;
    int gridRows = 1;
    int latticeRadius = -1;
    std::shared_ptr<QImage> pendingImage;

    std::array<Board, MAX_BOARDS> boards;

    // The lecture's name in window titles: its file's name once opened or
    // saved, "Untitled" before. Whoever creates a lecture may set another.
    QString title = QStringLiteral("Untitled");
    // The lecture's file once opened or saved; empty before.
    QString path;

    // The lecture's recovery journal, told of every change; set by the journal.
    LectureJournal* journal = nullptr;

private:
    static void onTimer();

    DocumentHost& host_;
    Heartbeat& heartbeat_;
    WaveBackend* backend_;
    std::int64_t soundAt_ = -1;  // the open file's sound block, for loadSound
};

}  // namespace mirvane
