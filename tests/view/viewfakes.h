#pragma once

// A board window's drawing seams as the tests drive them: a canvas that
// records its calls, a client area that records cursor moves, and a
// document with one board to fill with Events.

#include "tests/model/fakehosts.h"
#include "tests/model/soundfill.h"
#include "tests/support/audio/scriptedwavebackend.h"
#include "audio/audiomanager.h"
#include "audio/waveplayer.h"
#include "audio/waverecorder.h"
#include "model/scribbledoc.h"
#include "render/canvas.h"
#include "render/imagecanvas.h"
#include "view/clientarea.h"
#include "view/commandids.h"
#include "view/displaystate.h"
#include "view/scribbleview.h"
#include "view/tooloptions.h"
#include "view/viewclock.h"
#include "view/viewhost.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirvane::test {

class RecordingCanvas : public Canvas {
public:
    struct Call {
        std::string op;
        Pen pen;
        int a, b, c, d;
    };
    void fillWhite(int x, int y, int w, int h) override { calls.push_back({"fill", {}, x, y, w, h}); }
    void line(const Pen& pen, int x1, int y1, int x2, int y2) override { calls.push_back({"line", pen, x1, y1, x2, y2}); }
    void ellipse(const Pen& pen, int l, int t, int r, int b) override { calls.push_back({"ellipse", pen, l, t, r, b}); }
    void invertLine(int x1, int y1, int x2, int y2) override { calls.push_back({"invert", {}, x1, y1, x2, y2}); }
    void stretchImage(const QImage&, int x, int y, int w, int h) override { calls.push_back({"image", {}, x, y, w, h}); }

    std::vector<Call> calls;
};

class RecordingClient : public ClientArea {
public:
    QSize clientSize() const override { return size; }
    void moveCursor(int x, int y) override { moves.push_back({x, y}); }

    QSize size{1000, 750};
    std::vector<std::pair<int, int>> moves;
};

// A new lecture, stopped at the end of its empty board 0, with the display flags off.
struct BoardFixture : DocFixture {
    BoardFixture() { display::reset(); }
    ~BoardFixture() { display::reset(); }

    Board& board() { return doc.boards[0]; }
    int add(int frame, int kind, int phase, int x, int y, int color = 1)
    {
        return board().append(makeEvent(frame, kind, phase, x, y, color));
    }
};

// --- Real board windows on fakes of the window around them.

// A clock that moves only when the test says so.
class FakeClock : public ViewClock {
public:
    std::int64_t nowMilliseconds() const override
    {
        const std::int64_t t = now;
        now += stepPerRead;
        return t;
    }
    void advance(std::int64_t ms) { now += ms; }

    mutable std::int64_t now = 5'000'123;  // milliseconds that do not start on a whole second
    std::int64_t stepPerRead = 0;          // time that passes at each reading, for timed loops
};

// The production back buffer, also keeping the preview lines it inverted.
class PreviewCanvas : public ImageCanvas {
public:
    using ImageCanvas::ImageCanvas;
    void invertLine(int x1, int y1, int x2, int y2) override
    {
        inverted.push_back({x1, y1, x2, y2});
        ImageCanvas::invertLine(x1, y1, x2, y2);
    }
    std::vector<RubberBandLine> inverted;
};

// One scripted property dialog: what it was given, and OK with the answer
// (or what it was given) or Cancel.
template <typename Options>
struct DialogScript {
    DialogResult<Options> run(const Options& last)
    {
        given.push_back(last);
        if (!accept)
            return {false, last};
        return {true, answer.value_or(last)};
    }
    std::vector<Options> given;
    std::optional<Options> answer;
    bool accept = true;
};

class FakeViewHost : public ViewHost {
public:
    QSize clientSize() const override { return size; }
    void moveCursor(int x, int y) override { cursorMoves.push_back({x, y}); }
    QPoint cursorPosition() const override { return cursor; }
    void setTitle(const QString& t) override { title = t; }
    void repaintNow() override
    {
        ++repaints;
        if (view)
            view->redraw();
    }
    void captureMouse() override { captured = true; }
    void releaseMouse() override { captured = false; }
    DialogResult<LineSegmentOptions> lineSegmentDialog(const LineSegmentOptions& last) override
    {
        return lineDialog.run(last);
    }
    DialogResult<CircleOptions> circleDialog(const CircleOptions& last) override { return circle.run(last); }
    DialogResult<GridOptions> gridDialog(const GridOptions& last) override { return grid.run(last); }
    void messageBox(const QString& text, const QString& caption) override
    {
        messages.push_back(caption + QLatin1Char('|') + text);
    }
    void errorBox(const QString& text, const QString& caption) override
    {
        errors.push_back(caption + QLatin1Char('|') + text);
        messageBox(text, caption);
    }
    bool askYesNo(const QString& question, const QString& caption) override
    {
        questions.push_back(caption + QLatin1Char('|') + question);
        statusAtQuestion = status;
        return yes;
    }
    QString saveFileName(const QString& title, const QString& proposedName, const QString& defaultSuffix, const QString& filter) override
    {
        saveDialogs.push_back({proposedName, defaultSuffix, filter, title});
        return saveAnswer;
    }
    void setStatusText(const QString& text) override
    {
        status = text;
        statusHistory.push_back(text);
    }
    void postCloseRequest() override { closeRequested = true; }

    QString statusAtQuestion;  // the status line while the latest question was open
    CScribbleView* view = nullptr;
    QSize size{1000, 750};
    QPoint cursor;
    std::vector<std::pair<int, int>> cursorMoves;
    QString title;
    QString status;
    std::vector<QString> statusHistory;
    std::vector<std::array<QString, 4>> saveDialogs;  // proposed name, suffix, filter, title
    QString saveAnswer;                                // empty: the dialog is cancelled
    int repaints = 0;
    bool captured = false;
    bool closeRequested = false;
    DialogScript<LineSegmentOptions> lineDialog;
    DialogScript<CircleOptions> circle;
    DialogScript<GridOptions> grid;
    std::vector<QString> messages;   // "caption|text", errors too
    std::vector<QString> errors;     // "caption|text" of the boxes with the error sign
    std::vector<QString> questions;  // "caption|question"
    bool yes = true;                 // the answer to every question
};

// A line from a to b given in client pixels of a 1000 x 750 window, where a
// board unit is half a pixel.
inline void addLine(Board& board, int frame, QPoint a, QPoint b, int color = 1)
{
    Event e;
    e.frame = frame;
    e.color = color;
    e.phase = EVENTPHASE_DOWN;
    e.kind = EVENTKIND_LINESTART;
    e.x = a.x() * 2;
    e.y = a.y() * 2;
    board.append(e);
    e.kind = EVENTKIND_LINE;
    e.x = b.x() * 2;
    e.y = b.y() * 2;
    board.append(e);
}

// The board as a new window shows it at frame `to`: replayed from white by a
// renderer of its own, as mirvane-cli render does.
inline QImage freshReplay(CScribbleDoc& doc, int board, int to, QSize size)
{
    ImageCanvas canvas(size);
    FixedClientArea client(size);
    BoardRenderer renderer(doc, canvas, client);
    renderer.boardIndex = board;
    renderer.clearBoard();
    renderer.renderRange(0, to);
    return canvas.image().copy();
}

// How many pixels of two same-sized pictures differ, for messages.
inline int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff) ? 1 : 0;
    return n;
}

// A board window as the application builds one: widget, back buffer, view.
struct ViewWindow {
    ViewWindow(CScribbleDoc& doc, const ViewClock& clock) : canvas(host.size), view(doc, canvas, host, clock)
    {
        host.view = &view;
    }
    QRgb pixel(int x, int y) { return canvas.image().pixel(x, y) & 0xffffff; }
    bool inked(int x, int y) { return pixel(x, y) != 0xffffff; }
    // As the widget does when its size changes: a new buffer, then a paint.
    void resize(QSize size)
    {
        host.size = size;
        canvas.resize(size);
        host.repaintNow();
    }

    FakeViewHost host;
    PreviewCanvas canvas;
    CScribbleView view;
};

// The framework with real board windows: a new window paints at once, an
// update repaints every window, and a posted close request is carried out
// when the test lets the messages run.
class ViewDocHost : public DocumentHost, public Heartbeat {
public:
    explicit ViewDocHost(const ViewClock& clock) : clock_(clock) {}
    void bind(CScribbleDoc& doc) { doc_ = &doc; }

    void createBoardWindow() override
    {
        windows.push_back(std::make_unique<ViewWindow>(*doc_, clock_));
        windows.back()->host.repaintNow();
    }
    void updateAllWindows() override
    {
        ++updates;
        for (const auto& w : windows)
            w->host.repaintNow();
    }
    void closeBoardWindow(BoardWindow& window) override { remove(window); }
    std::vector<BoardWindow*> boardWindows() const override
    {
        std::vector<BoardWindow*> list;
        for (const auto& w : windows)
            list.push_back(&w->view);
        return list;
    }
    bool canCloseFrame(BoardWindow&) override { return true; }
    void messageBox(BoardWindow*, const QString& text, const QString& caption) override
    {
        messages.push_back(caption + QLatin1Char('|') + text);
    }
    void setModified(bool m) override { modified = m; }
    void start(std::function<void()> callback) override { timer = std::move(callback); }
    void stop() override { timer = nullptr; }

    // The posted close requests: each frame asks the document, which may refuse.
    void runCloseRequests()
    {
        for (std::size_t i = 0; i < windows.size();) {
            ViewWindow& w = *windows[i];
            if (!w.host.closeRequested) {
                ++i;
                continue;
            }
            w.host.closeRequested = false;
            if (doc_->deleteBoard(w.view))
                windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }
    void remove(BoardWindow& window)
    {
        std::erase_if(windows, [&](const auto& w) { return &w->view == &window; });
    }
    ViewWindow* windowOf(int board) const
    {
        for (const auto& w : windows)
            if (w->view.initialised() && w->view.boardIndex() == board)
                return w.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<ViewWindow>> windows;
    std::vector<QString> messages;
    std::function<void()> timer;
    bool modified = false;
    int updates = 0;

private:
    const ViewClock& clock_;
    CScribbleDoc* doc_ = nullptr;
};

// A new lecture with its first board window painted and focused, sound on
// the driven simulated device, the process-wide display and tool state fresh.
struct ViewFixture {
    ViewFixture()
    {
        display::reset();
        tooloptions::reset();
        host.bind(doc);
        quieten();
        doc.onNewDocument();
        host.createBoardWindow();
        first().view.focusGained();
    }
    ~ViewFixture()
    {
        host.windows.clear();  // views refer to the document
        display::reset();
        tooloptions::reset();
    }

    // Stopping a recorder waits for no handshake the driven device would never give.
    void quieten()
    {
        doc.audio->waveRecorder().setStopTimeout(std::chrono::milliseconds(0));
        doc.audio->wavePlayer().setSleep([](int) {});
        doc.audio->waveRecorder().setSleep([](int) {});
    }

    ViewWindow& first() { return *host.windows.front(); }
    ViewWindow& window(int board) { return *host.windowOf(board); }
    CScribbleView& view() { return first().view; }
    void key(int k) { view().handleKey(k); }
    void keys(std::initializer_list<int> list)
    {
        for (int k : list)
            key(k);
    }
    // One expiry of the heartbeat.
    void beat()
    {
        if (host.timer)
            host.timer();
    }
    int p(int board = 0) const { return doc.boardPosition[static_cast<std::size_t>(board)]; }
    int length() const { return doc.audio->boardChunkCount(); }
    const Board& board(int b = 0) const { return doc.boards[static_cast<std::size_t>(b)]; }
    void addSoundTo(int b, int chunks) { addSound(*doc.audio, b, chunks, 100); }
    // A pen stroke through the window's mouse handlers, in client pixels.
    void stroke(CScribbleView& v, QPoint from, QPoint to)
    {
        v.mousePress(from.x(), from.y());
        v.mouseMove(to.x(), to.y());
        v.mouseRelease(to.x(), to.y());
    }
    void stroke(QPoint from, QPoint to) { stroke(view(), from, to); }

    ScriptedWaveBackend backend{ScriptedWaveBackend::Mode::Driven};
    FakeClock clock;
    ViewDocHost host{clock};
    CScribbleDoc doc{host, host, &backend};
};

}  // namespace mirvane::test
