#pragma once

#include <QString>

#include <vector>

namespace mirvane {

class BoardWindow;

// The window framework as one document sees it. The application implements
// it once per open lecture; tests use a fake.
class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    // Creates a board window for the document and runs its initial update.
    virtual void createBoardWindow() = 0;
    virtual void updateAllWindows() = 0;
    virtual void closeBoardWindow(BoardWindow& window) = 0;
    // The document's board windows, in the framework's order.
    virtual std::vector<BoardWindow*> boardWindows() const = 0;
    // The framework's own answer to a frame about to close: offers to save the
    // lecture when this is its last window. False keeps the window open.
    virtual bool canCloseFrame(BoardWindow& window) = 0;
    virtual void messageBox(BoardWindow* over, const QString& text, const QString& caption) = 0;
    virtual void setModified(bool modified) = 0;
};

}  // namespace mirvane
