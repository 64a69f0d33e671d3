#pragma once

// A window framework the tests drive: windows are plain objects that do what
// a board window does to the document when it is created, swapped or ticked.

#include "audio/audiomanager.h"
#include "model/boardwindow.h"
#include "model/documenthost.h"
#include "model/heartbeat.h"
#include "model/scribbledoc.h"

#include <memory>
#include <vector>

namespace mirvane::test {

class FakeHost;

class FakeBoardWindow : public BoardWindow {
public:
    FakeBoardWindow(FakeHost& host, CScribbleDoc& doc) : host_(host), doc_(doc) {}
    int boardIndex() const override { return index; }
    void swapWithNext() override;
    void tick(int code) override { ticks.push_back(code); }
    // What the window does on its first paint: take the next board, move an
    // inserted board into place, and open the board at its end.
    void firstPaint();

    int index = 0;
    std::vector<int> ticks;

private:
    FakeHost& host_;
    CScribbleDoc& doc_;
};

class FakeHost : public DocumentHost, public Heartbeat {
public:
    void bind(CScribbleDoc& doc) { doc_ = &doc; }

    void createBoardWindow() override
    {
        windows.push_back(std::make_unique<FakeBoardWindow>(*this, *doc_));
        windows.back()->firstPaint();
    }
    void updateAllWindows() override { ++updates; }
    void closeBoardWindow(BoardWindow&) override {}
    std::vector<BoardWindow*> boardWindows() const override
    {
        std::vector<BoardWindow*> list;
        for (const auto& w : windows)
            list.push_back(w.get());
        return list;
    }
    bool canCloseFrame(BoardWindow&) override { return allowClose; }
    void messageBox(BoardWindow*, const QString& text, const QString& caption) override
    {
        messages.push_back(caption + QLatin1Char('|') + text);
    }
    void setModified(bool m) override
    {
        modified = m;
        if (onModified)
            onModified(m);
    }

    void start(std::function<void()> callback) override
    {
        timerCallback = std::move(callback);
        ++timerStarts;
    }
    void stop() override
    {
        timerCallback = nullptr;
        ++timerStops;
    }

    FakeBoardWindow* windowOf(int board) const
    {
        for (const auto& w : windows)
            if (w->index == board)
                return w.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<FakeBoardWindow>> windows;
    std::vector<QString> messages;
    std::function<void()> timerCallback;
    // Sees the flag change, at the moment the document changes it.
    std::function<void(bool)> onModified;
    bool allowClose = true;
    bool modified = false;
    int updates = 0;
    int timerStarts = 0;
    int timerStops = 0;

private:
    CScribbleDoc* doc_ = nullptr;
};

inline void FakeBoardWindow::swapWithNext()
{
    FakeBoardWindow* next = host_.windowOf(index + 1);
    if (!next)
        return;
    if (doc_.swapBoards(index, this)) {
        next->index = index;
        index += 1;
    }
}

inline void FakeBoardWindow::firstPaint()
{
    index = doc_.nextViewBoard;
    if (doc_.insertAt != -1) {
        for (int i = doc_.boardCount - 1; doc_.insertAt < i; --i)
            if (FakeBoardWindow* w = host_.windowOf(i - 1))
                w->swapWithNext();
        doc_.focusBoard = index;
        doc_.focusView = this;
    }
    doc_.audio->selectBoard(index);
    doc_.boardPosition[static_cast<std::size_t>(index)] = doc_.audio->boardChunkCount();
    doc_.nextViewBoard += 1;
}

// A document with its framework, as a new lecture is made: one window on board 0.
struct DocFixture {
    DocFixture()
    {
        host.bind(doc);
        doc.onNewDocument();
        host.createBoardWindow();
    }
    FakeHost host;
    CScribbleDoc doc{host, host};
};

}  // namespace mirvane::test
