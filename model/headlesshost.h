#pragma once

// The document's window framework when there are no windows: the command-line
// tool and the benchmarks load and save lectures without showing them.

#include "model/documenthost.h"
#include "model/heartbeat.h"

namespace mirvane {

class HeadlessHost : public DocumentHost, public Heartbeat {
public:
    void createBoardWindow() override {}
    void updateAllWindows() override {}
    void closeBoardWindow(BoardWindow&) override {}
    std::vector<BoardWindow*> boardWindows() const override { return {}; }
    bool canCloseFrame(BoardWindow&) override { return true; }
    void messageBox(BoardWindow*, const QString&, const QString&) override {}
    void setModified(bool) override {}
    void start(std::function<void()>) override {}
    void stop() override {}
};

}  // namespace mirvane
