#pragma once

// One board window: shows one board of a lecture, drives its transport from
// the heartbeat, records the mouse as Events and runs every key and command.
// The view owns no lecture data; it refers to its board by number. The
// window around it is reached through ViewHost, its pixels through Canvas.
//
// Sources by role: scribbleview.cpp (painting and showing a board),
// viewtransport.cpp (tick and transport), viewtools.cpp (tools, dialogs,
// mouse, preview), viewkeys.cpp (handleKey and commands), viewenabling.cpp
// (command enabling), viewstatus.cpp (status line, title, zoom, scrolling),
// viewboards.cpp (board operations and focus), viewexport.cpp (the movie
// export command and its slices), viewslides.cpp (boards made from pages),
// viewseek.cpp (moves straight to a frame).

#include "model/boardwindow.h"
#include "export/exportjob.h"
#include "view/boardrenderer.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <vector>

namespace mirvane {

class BoardsImportJob;
class Canvas;
class CScribbleDoc;
class ViewClock;
class ViewHost;

class CScribbleView : public BoardWindow {
    Q_DECLARE_TR_FUNCTIONS(CScribbleView)

public:
    CScribbleView(CScribbleDoc& doc, Canvas& canvas, ViewHost& host, const ViewClock& clock);
    ~CScribbleView() override;
    CScribbleView(const CScribbleView&) = delete;
    CScribbleView& operator=(const CScribbleView&) = delete;

    // BoardWindow.
    int boardIndex() const override { return renderer_.boardIndex; }
    void swapWithNext() override;
    void tick(int code) override;

    // The paint handler, for the first show, a resize (after the host gave the
    // canvas its new size) and repaintNow() only: it stops the transport, so
    // the widget's own paint event never calls it.
    void redraw();
    // Takes board n, clears the window, stops and sets the frame's title.
    void showBoard(int n);

    // Every key press and every key-sending command comes through here.
    void handleKey(int key);
    // A menu, toolbar or accelerator command; false when it is none of this window's.
    bool onCommand(int id);
    // Whether the command is enabled for this window (the focused one). Also
    // answers for Import Image, which the application runs, and for the two
    // board picture exports, which are not available; false for other numbers.
    bool isEnabled(int id) const;
    // The commands onCommand runs.
    static bool handlesCommand(int id);
    // The keys, in order, that command id sends to the key routine; none when it sends none.
    static std::vector<int> keysOf(int id);

    // Mouse input in client pixels. A double click acts as one more press.
    void mousePress(int px, int py);
    void mouseDoubleClick(int px, int py);
    void mouseMove(int px, int py);
    void mouseRelease(int px, int py);
    // The platform took the capture away (another window grabbed the mouse).
    void mouseCaptureLost() { captured_ = false; }

    void focusGained();
    void focusLost();
    // A property dialog of this board is about to take the keyboard, or the
    // window is closing: the transport stops now, and the status line says
    // so, since no tick drives the window meanwhile.
    void stopBeforeLeaving();

    // A key, command or click of the lecturer: what the status line held
    // for them (an export's end) gives way to the live line again.
    void lecturerActed() { statusNote_.clear(); }
    // Word of work just done for the lecturer ("Exported ..."): the status
    // line holds it over the live line until the lecturer's next action.
    void showStatusNote(const QString& text);

    // New boards from pages, made over the heartbeat's ticks and inserted
    // after this window's board at the end (viewslides.cpp). False when the
    // transport is not stopped or another job runs.
    bool startBoardsImport(std::unique_ptr<BoardsImportJob> job);
    bool importing() const { return importJob_ != nullptr; }

    // Tick steps, also run on their own.
    void refreshPreview();
    void updateStatus();

    // The play head, the board's length (frames) and whether the head may be
    // moved straight to a frame: not while recording, exporting or loading.
    struct Timeline {
        int head;
        int length;
        bool movable;
    };
    Timeline timeline() const;
    // The play head to frame (clamped to the board) as if the board had been
    // played to it and stopped. False when it may not move now.
    bool moveTo(int frame);
    // A Ctrl+click while stopped: the play head to the frame of the Event
    // drawn nearest the click, within a few pixels (none: nothing moves).
    // False when the transport is not stopped, so that the click is an
    // ordinary one.
    bool pointAtStroke(int px, int py);

    // The frame's title again, after the lecture's name changed.
    void refreshTitle() { setTitle(); }
    bool initialised() const { return initialised_; }
    int originX() const { return renderer_.originX; }
    int originY() const { return renderer_.originY; }
    BoardRenderer& renderer() { return renderer_; }
    CScribbleDoc& document() const { return doc_; }
    ViewHost& host() const { return host_; }

private:
    // Painting and boards.
    void firstPaint();
    CScribbleView* viewOfBoard(int board) const;
    void swapWithNextBoard();
    void insertNewBoard();
    void deleteCurrentBoard();
    int position() const;
    void setPosition(int p);
    void drawRange(int first, int last);
    void clearAndRender(int to);

    // Transport; the keys have already stopped where the operation starts with Stop.
    void stopTransport();
    void recordAfterStop();
    void playAfterStop();
    void forward();
    void backward();
    void toBeginningAfterStop();
    void toEndAfterStop();
    void movePlayHead();
    // Stop when the transport claims a device that is not running.
    bool devicesMatchTransport();

    // Kill: whether there is anything to delete and the lecturer said yes,
    // and the cut itself with its redraw.
    bool killConfirmed();
    void killAndRedraw();

    // Tools.
    void chooseTool(int mode);
    void chooseColor(int color);
    void applyLineSegmentDialog();
    void applyCircleDialog();
    void applyGridDialog();
    void recordAndDraw(int phase, int x, int y, bool* appended = nullptr);
    // The window lets go of the shape it started: the preview is erased, and
    // the shape finished as Escape finishes it (a closed series closed, a
    // centre or corner dropped).
    void leavePendingShape();

    // Status line, zoom and scrolling.
    void setTitle();
    void toggleZoom();
    void toggleSubWindow();
    void scroll(int key);

    // The movie export (viewexport.cpp).
    void exportLecture(ExportFormat format);
    void cancelExport();
    // Escape during an export: it ends unwritten, and the status line says so.
    void cancelExportByLecturer();
    void exportEnded();
    void runExportSlice();
    void finishExportBeforeLeaving();

    // New boards from pages (viewslides.cpp). Cancelled, the lecture is unchanged.
    void cancelBoardsImport(const QString& note);
    void runImportSlice();
    void finishBoardsImport();

    CScribbleDoc& doc_;
    ViewHost& host_;
    const ViewClock& clock_;
    BoardRenderer renderer_;
    bool initialised_ = false;
    bool captured_ = false;
    std::unique_ptr<ExportJob> exportJob_;  // while the lecture is exported from this window
    QString exportPath_;
    std::unique_ptr<BoardsImportJob> importJob_;  // while new boards are made from this window
    // Shown in place of the status line until the lecturer acts; empty for none.
    QString statusNote_;
};

}  // namespace mirvane
