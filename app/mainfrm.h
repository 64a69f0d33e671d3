#pragma once

// The main window: menus, the dockable toolbar, the status bar, the area the
// board windows live in, and the heartbeat. Commands go to the active board
// window, the document manager or the application.

#include "app/documentmanager.h"
#include "app/heartbeattimer.h"

#include <QCoreApplication>
#include <QMainWindow>

#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;

namespace mirvane {

class BoardWidget;
class CChildFrame;
class MainStatusBar;
class PositionBar;

class CMainFrame : public QMainWindow {
    Q_DECLARE_TR_FUNCTIONS(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    QMdiArea& mdiArea() const { return *mdi_; }
    Heartbeat& heartbeat() { return heartbeat_; }
    DocumentManager& documents() { return documents_; }
    MainStatusBar& mainStatusBar() const { return *status_; }
    QToolBar& toolBar() const { return *toolbar_; }
    PositionBar& positionBar() const { return *positionBar_; }
    QAction* action(int id) const;

    // The first pane of the status bar.
    void setStatusText(const QString& text);
    QString statusText() const;

    // Runs a menu, toolbar or accelerator command.
    void onCommand(int id);
    bool isCommandEnabled(int id) const;
    // New, Open and About belong to the application.
    void setApplicationCommands(std::function<void(int)> handler) { appCommands_ = std::move(handler); }

    // The board window the commands go to, or null.
    BoardWidget* activeBoard() const;
    // Puts a new board window in the window area and shows it.
    void addBoardFrame(CChildFrame& frame);
    // Lectures or windows came or went, or a lecture's name changed.
    void lectureWindowsChanged();
    // The toolbar's and menus' enabling, as the platform refreshed it when idle.
    void updateCommandStates();
    // The recent lectures in the File menus, numbered from 1, above Exit.
    QList<QAction*> recentFileActions() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    QMenu* buildMenu(const char* title, std::span<const int> items);
    void watchMenu(QMenu* menu);
    void fillWindowList(QMenu* menu);
    void arrangeIcons();
    void updateTitle();
    void updateRecentFileMenus();
    // The size and place the window had when it was last closed; the first
    // time, a size that fits the screen, centred on it.
    void restoreWindowPlace();
    void saveWindowPlace() const;
    // The focused lecture's journal, polled: its worker may turn it off at any moment.
    void showRecoveryStatus();

    HeartbeatTimer heartbeat_;
    QMdiArea* mdi_;
    MainStatusBar* status_;
    QToolBar* toolbar_ = nullptr;
    PositionBar* positionBar_ = nullptr;
    std::map<int, QAction*> actions_;
    std::vector<QMenu*> mainMenus_;
    std::vector<QMenu*> lectureMenus_;
    bool showingLectureMenu_ = false;
    // Per File menu, the recent lectures' items and the separator after them.
    std::vector<std::pair<QMenu*, std::vector<QAction*>>> recentItems_;
    std::function<void(int)> appCommands_;
    // Last: its lectures' windows live in the window area above.
    DocumentManager documents_;
};

}  // namespace mirvane
