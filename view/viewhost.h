#pragma once

// The window around a board view, as the view needs it. The application
// implements it with the board widget and its child frame; tests use a fake.

#include "view/clientarea.h"
#include "view/tooloptions.h"

#include <QPoint>
#include <QString>

namespace mirvane {

class ViewHost : public ClientArea {
public:
    // The mouse cursor in client pixels (it may lie outside the client area).
    virtual QPoint cursorPosition() const = 0;
    // The text of the board window's frame.
    virtual void setTitle(const QString& title) = 0;
    // Invalidates the whole window, erases it and repaints it before
    // returning: the host calls the view's redraw() from inside this call.
    virtual void repaintNow() = 0;
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    // Modal property dialogs, filled with the values given.
    virtual DialogResult<LineSegmentOptions> lineSegmentDialog(const LineSegmentOptions& last) = 0;
    virtual DialogResult<CircleOptions> circleDialog(const CircleOptions& last) = 0;
    virtual DialogResult<GridOptions> gridDialog(const GridOptions& last) = 0;
    // A modal message box with an OK button over this window.
    virtual void messageBox(const QString& text, const QString& caption) = 0;
    // The same for something that failed: the file and the reason, with the error sign.
    virtual void errorBox(const QString& text, const QString& caption) { messageBox(text, caption); }
    // A modal question with Yes and No over this window, No the default;
    // true for Yes.
    virtual bool askYesNo(const QString& question, const QString& caption) = 0;
    // A modal save-file dialog that asks before overwriting a file; filter in
    // Qt's "Name (*.ext);;Other (*)" form. Empty when cancelled.
    virtual QString saveFileName(const QString& title, const QString& proposedName, const QString& defaultSuffix,
                                 const QString& filter) = 0;
    // The first pane of the main window's status bar.
    virtual void setStatusText(const QString& text) = 0;
    // Asks the frame to close, later, as its close box does: the framework
    // then asks the document's deleteBoard and destroys this view if allowed.
    virtual void postCloseRequest() = 0;
};

}  // namespace mirvane
