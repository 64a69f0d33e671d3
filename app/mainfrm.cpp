/*
 * Builds the main window's menus, toolbars and status bar from the command tables and sends
 * commands on to the document manager, the active board's view or a handler set from outside. The
 * actions are made first, one per command, and the menus and the toolbar share them, so a single
 * pass over actions_ greys or enables a command wherever it shows. That pass runs on heartbeat
 * ticks, on window activation, when a menu opens and after a command. onCommand asks the same
 * isCommandEnabled before it acts, which is what lets its cases use the active lecture without a
 * null check.
 */
#include "app/mainfrm.h"

#include "app/aboutdlg.h"
#include "app/boardimageexport.h"
#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/commandtable.h"
#include "app/imageimport.h"
#include "app/lecturedocument.h"
#include "app/mainstatusbar.h"
#include "app/positionbar.h"
#include "app/shortcutswindow.h"
#include "app/slidesimport.h"
#include "app/splash.h"
#include "app/toolbaricons.h"
#include "model/applicationname.h"
#include "model/journal/lecturejournal.h"
#include "model/nativepath.h"
#include "view/commandids.h"
#include "view/scribbleview.h"

#include <QCoreApplication>
#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <string_view>

namespace mirvane {

namespace {

// The two imports and two exports are run by the frame in onCommand, but count as view commands
// here because the active board's view decides whether they are enabled.
bool isViewCommand(int id)
{
    return CScribbleView::handlesCommand(id) || id == CMD_IMPORT_IMAGE || id == CMD_IMPORT_SLIDES ||
           id == CMD_EXPORT_FINAL_BOARD_IMAGE ||
           id == CMD_EXPORT_ALL_BOARD_IMAGES;
}

// Links that are not local files are skipped. An empty result, also given for null data, tells the
// drag and drop handlers that there is nothing here for them.
QStringList droppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    // The fully encoded path is plain ASCII, so toLatin1() loses nothing, and decoding the percent
    // signs afterwards gives the raw bytes: a name with the byte E9 arrives as %E9 and is passed
    // on as that one byte.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            // The name's own bytes: toLocalFile() loses those that are not UTF-8.
            files.append(fileNameFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
    return files;
}

// Both keys are used for saving and restoring; renaming one makes the next start ignore what was
// saved under the old name.
const QString GEOMETRY_KEY = QStringLiteral("Main Window/Geometry");
const QString STATE_KEY = QStringLiteral("Main Window/State");

// As the platform listed them: the number, then the file, home as "~".
QString recentFileLabel(int number, const QString& path)
{
    QString shown = QDir::toNativeSeparators(path);
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    // The separator belongs to the comparison: with the home /home/a, the file /home/ab/x must not
    // be shortened to ~b/x.
    if (!home.isEmpty() && home != QStringLiteral("/") && shown.startsWith(home + QDir::separator()))
        shown = QStringLiteral("~") + shown.mid(home.size());
    // A single ampersand would be taken for a mnemonic mark. Doubling comes before the label's own
    // mark is added: number 3 and ~/R&D give "&3 ~/R&&D".
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The path is filled in last, so a file name that contains %1 or %2 is not mistaken for a
    // place marker.
    return QStringLiteral("&%1 %2").arg(number).arg(shown);
}

}  // namespace

CMainFrame::CMainFrame() : mdi_(new QMdiArea(this)), status_(new MainStatusBar(this)), documents_(*this)
{
    setWindowTitle(APPLICATION_NAME);
    setWindowIcon(applicationIcon());
    setObjectName(QStringLiteral("mainFrame"));
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);

    // Must come before the menus and the toolbar, which look their actions up by id and would get
    // null.
    createActions();
    createMenus();
    createToolBar();
    // The play head of the focused board, on a row of its own under the toolbar.
    addToolBarBreak(Qt::TopToolBarArea);
    auto* position = new QToolBar(tr("Position"), this);
    // saveState() and restoreState() know a toolbar by its object name, so changing the name loses
    // its saved place. The same goes for "toolBar".
    position->setObjectName(QStringLiteral("positionToolBar"));
    position->setMovable(false);
    toolbar_->setAccessibleName(toolbar_->windowTitle());
    position->setAccessibleName(position->windowTitle());
    // Has to be set before the connections below, whose handlers use positionBar_ without a null
    // check.
    position->addWidget(positionBar_ = new PositionBar(position));
    addToolBar(Qt::TopToolBarArea, position);
    setStatusBar(status_);
    CSplashWnd::showSplashScreen(this);

    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    // The signal may carry a null window, so its argument is not taken; the calls find the current
    // board or lecture for themselves.
    QObject::connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
        updateTitle();
        updateCommandStates();
        showRecoveryStatus();
        positionBar_->follow(activeBoard());
    });
    // Journals are ticked first, so the recovery status polled at the end is the one they have
    // after this tick.
    heartbeat_.setAfterTick([this] {
        documents_.tickJournals();
        updateCommandStates();
        positionBar_->follow(activeBoard());
        // The lecture whose board window the tick just ran.
        CScribbleDoc* ticked = CScribbleDoc::timerDocument();
        // Called even when there is no document, because the call itself shows the status bar that
        // the heartbeat is running: after two of its own clock refreshes without one, it blanks
        // the level.
        status_->showInputLevel(ticked ? ticked->audio.get() : nullptr);
        showRecoveryStatus();
    });
    // Comes after both toolbars are added, since restoreState() can only place bars that already
    // exist.
    restoreWindowPlace();
    lectureWindowsChanged();
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::action(int id) const
{
    const auto it = actions_.find(id);
    return it != actions_.end() ? it->second : nullptr;
}

void CMainFrame::setStatusText(const QString& text)
{
    status_->setStatusText(text);
}

QString CMainFrame::statusText() const
{
    return status_->statusText();
}

void CMainFrame::createActions()
{
    for (const CommandInfo& c : allCommands()) {
        auto* a = new QAction(commandText(c.text), this);
        a->setObjectName(QStringLiteral("command%1").arg(c.id));
        a->setData(c.id);
        a->setStatusTip(commandText(c.prompt));
        // These tests read the first character, so the command table must hold an empty string,
        // not null, where there is no tooltip or shortcut. Without a tooltip Qt makes one from the
        // action's text.
        if (*c.tooltip)
            a->setToolTip(commandText(c.tooltip));
        if (*c.shortcut) {
            a->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
            a->setShortcutContext(Qt::WindowShortcut);
        }
        const QIcon icon = toolbarIcon(c.id);
        // The menus show the toolbar's pictures, so the two read as one vocabulary.
        if (!icon.isNull())
            a->setIcon(icon);
        const int id = c.id;
        QObject::connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
        // On the window itself, so accelerators work whichever menu bar shows.
        addAction(a);
        actions_[c.id] = a;
    }
}

QMenu* CMainFrame::buildMenu(const char* title, std::span<const int> items)
{
    auto* menu = new QMenu(commandText(title), this);
    for (int id : items) {
        if (id == SEPARATOR)
            menu->addSeparator();
        else
            menu->addAction(action(id));
    }
    watchMenu(menu);
    return menu;
}

// Opening a watched menu refreshes the enabling and hides the status bar's permanent panes to give
// the prompts room; closing it brings them back. The board frames' system menus are hooked up here
// too, by addBoardFrame.
void CMainFrame::watchMenu(QMenu* menu)
{
    QObject::connect(menu, &QMenu::aboutToShow, this, [this] {
        updateCommandStates();
        status_->menuAboutToShow();
    });
    QObject::connect(menu, &QMenu::aboutToHide, this, [this] { status_->menuClosed(); });
    QObject::connect(menu, &QMenu::hovered, this, [this] { status_->menuSelection(); });
}

void CMainFrame::createMenus()
{
    for (const MenuLayout& m : mainMenu()) {
        mainMenus_.push_back(buildMenu(m.title, m.items));
        // Compares the title as it stands in the table, before translation, so the File menu is
        // found in any language. The main and lecture menus are separate sets, and a File menu in
        // either needs its own recent items.
        if (std::string_view(m.title) == "&File")
            recentItems_.push_back({mainMenus_.back(), {}});
    }
    for (const MenuLayout& m : lectureMenu()) {
        QMenu* menu = buildMenu(m.title, m.items);
        if (std::string_view(m.title) == "&File")
            recentItems_.push_back({menu, {}});
        if (std::string_view(m.title) == "&Window")
            QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillWindowList(menu); });
        lectureMenus_.push_back(menu);
    }
}

void CMainFrame::restoreWindowPlace()
{
    QSettings settings(APPLICATION_NAME, APPLICATION_NAME);
    // Fails when nothing is stored yet, as on a first start, and the default size and place are
    // used.
    if (!restoreGeometry(settings.value(GEOMETRY_KEY).toByteArray())) {
        // Room for the board windows where the screen allows, never past its edges.
        const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1100, 850);
        // Width and height are limited separately to nine tenths of the screen: a 1000 x 700 area
        // gives 900 x 630, while 1920 x 1080 leaves the full 1100 x 850.
        const QSize size = QSize(1100, 850).boundedTo(area.size() * 9 / 10);
        resize(size);
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    // With nothing stored this changes nothing, and the toolbars stay as the constructor placed
    // them.
    restoreState(settings.value(STATE_KEY).toByteArray());
}

void CMainFrame::saveWindowPlace() const
{
    QSettings settings(APPLICATION_NAME, APPLICATION_NAME);
    settings.setValue(GEOMETRY_KEY, saveGeometry());
    settings.setValue(STATE_KEY, saveState());
}

void CMainFrame::createToolBar()
{
    toolbar_ = new QToolBar(tr("Toolbar"), this);
    toolbar_->setObjectName(QStringLiteral("toolBar"));
    toolbar_->setMovable(true);
    toolbar_->setFloatable(true);
    toolbar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolbar_->setIconSize(QSize(16, 15));
    for (int id : toolbarLayout()) {
        if (id == SEPARATOR)
            toolbar_->addSeparator();
        else
            toolbar_->addAction(action(id));
    }
    // A screen reader says the button's name and what it does, as the tip and the prompt show them.
    for (QAction* a : toolbar_->actions())
        if (QWidget* button = toolbar_->widgetForAction(a); button && !a->isSeparator()) {
            button->setAccessibleName(a->toolTip());
            button->setAccessibleDescription(a->statusTip());
        }
    addToolBar(Qt::TopToolBarArea, toolbar_);
}

void CMainFrame::fillWindowList(QMenu* menu)
{
    // The open windows follow the menu's own items, as the platform listed them.
    const QList<QAction*> own = menu->actions();
    bool pastOwn = false;
    for (QAction* a : own) {
        // Whatever follows the toggle item is taken for the list and separator of the previous
        // opening. An item added after it in the Window menu's table would therefore vanish the
        // first time the menu opens.
        if (pastOwn) {
            menu->removeAction(a);
            a->deleteLater();
        } else if (a == action(CMD_TOGGLE_SUBWINDOW))
            pastOwn = true;
    }
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    if (windows.isEmpty())
        return;
    menu->addSeparator();
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        ++n;
        // A mnemonic is one character, so only windows 1 to 9 get one; the tenth reads "10 title"
        // without a mark.
        const QString label = n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle())
                                     : QStringLiteral("%1 %2").arg(n).arg(w->windowTitle());
        QAction* a = menu->addAction(label);
        a->setCheckable(true);
        a->setChecked(w == mdi_->currentSubWindow());
        QObject::connect(a, &QAction::triggered, this, [this, w] { mdi_->setActiveSubWindow(w); });
    }
}

BoardWidget* CMainFrame::activeBoard() const
{
    // Qt keeps the current window while the application is in the background, when there is no
    // active one, so heartbeat ticks still find the board then.
    QMdiSubWindow* w = mdi_->currentSubWindow();
    if (!w)
        w = mdi_->activeSubWindow();
    if (auto* frame = dynamic_cast<CChildFrame*>(w))
        return &frame->board();
    return nullptr;
}

void CMainFrame::addBoardFrame(CChildFrame& frame)
{
    mdi_->addSubWindow(&frame);
    // A 4:3 board as large as the area allows, at least 400 x 300.
    // Before the main window first shows, its area has no size of its own yet.
    const QSize area = isVisible() ? mdi_->viewport()->size() : size() - QSize(40, 150);
    // An area of 1500 x 700 first gives 1000 x 750, too tall for the 640 that remain, so the board
    // becomes 853 x 640. Where fewer than 300 would remain, the size from the width stands, and
    // the board may reach past the area's edge.
    int w = std::max(400, area.width() * 2 / 3);
    int h = w * 3 / 4;
    if (h > area.height() - 60 && area.height() - 60 >= 300) {
        h = area.height() - 60;
        w = h * 4 / 3;
    }
    // Set before adjustSize(), so that the frame is fitted round the new board size.
    frame.board().setPreferredSize(QSize(w, h));
    frame.adjustSize();
    watchMenu(frame.systemMenu());
    frame.show();
    frame.board().setFocus(Qt::OtherFocusReason);
}

// The first File menu speaks for them all, because updateRecentFileMenus gives them the same
// files; its closing separator is left out.
QList<QAction*> CMainFrame::recentFileActions() const
{
    QList<QAction*> list;
    if (!recentItems_.empty())
        for (QAction* a : recentItems_.front().second)
            if (!a->isSeparator())
                list.append(a);
    return list;
}

void CMainFrame::updateRecentFileMenus()
{
    const QStringList& files = documents_.recentFiles().files();
    for (auto& [menu, items] : recentItems_) {
        for (QAction* a : items) {
            menu->removeAction(a);
            // Deletion waits for the event loop, so that a rebuild set off by a click on one of
            // these items does not destroy it while its signal is still being handled.
            a->deleteLater();
        }
        items.clear();
        if (files.isEmpty())
            continue;
        // Everything is inserted directly before Exit, so the files keep their order and the
        // separator ends up between the last file and Exit.
        QAction* exit = action(ID_APP_EXIT);
        for (int i = 0; i < files.size(); ++i) {
            // A copy, because the click comes long after this function, when the manager's list
            // may have changed.
            const QString file = files.at(i);
            auto* a = new QAction(recentFileLabel(i + 1, file), menu);
            a->setStatusTip(tr("Open %1").arg(QDir::toNativeSeparators(file)));
            QObject::connect(a, &QAction::triggered, this, [this, file] {
                if (BoardWidget* board = activeBoard())
                    board->view().lecturerActed();
                documents_.openRecent(file);
            });
            menu->insertAction(exit, a);
            items.push_back(a);
        }
        items.push_back(menu->insertSeparator(exit));
    }
}

void CMainFrame::lectureWindowsChanged()
{
    const bool lecture = !mdi_->subWindowList().isEmpty();
    // The menus are swapped only when the first window comes or the last one goes. The test for an
    // empty bar lets the constructor's call through, when the flag already agrees with having no
    // windows.
    if (lecture != showingLectureMenu_ || menuBar()->actions().isEmpty()) {
        showingLectureMenu_ = lecture;
        // Takes the menus off the bar without deleting them: the frame is their parent, and they
        // are put back when their set is needed again.
        menuBar()->clear();
        for (QMenu* m : lecture ? lectureMenus_ : mainMenus_)
            menuBar()->addMenu(m);
    }
    updateTitle();
    updateRecentFileMenus();
    updateCommandStates();
    showRecoveryStatus();
}

void CMainFrame::showRecoveryStatus()
{
    const LectureDocument* lecture = documents_.active();
    const LectureJournal* journal = lecture ? lecture->journal() : nullptr;
    // An empty text hides the pane. The status bar returns early when the text is unchanged, so
    // asking on every tick costs little.
    status_->showRecoveryStatus(journal ? journal->status() : QString());
}

void CMainFrame::updateTitle()
{
    LectureDocument* lecture = documents_.active();
    // Both values go in with one arg() call, so a lecture title that contains %1 is shown as it
    // is.
    setWindowTitle(lecture ? QStringLiteral("%1 - %2").arg(APPLICATION_NAME, lecture->doc().title) : APPLICATION_NAME);
}

bool CMainFrame::isCommandEnabled(int id) const
{
    switch (id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_APP_EXIT:
    case ID_APP_ABOUT:
    case ID_HELP_KEYBOARD:
        return true;
    case ID_FILE_CLOSE:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        // onCommand dereferences the active lecture for these three, so this condition must not be
        // loosened alone.
        return documents_.active() != nullptr;
    case ID_WINDOW_CASCADE:
    case ID_WINDOW_TILE:
    case ID_WINDOW_ARRANGE:
        return !mdi_->subWindowList().isEmpty();
    case ID_WINDOW_NEXT:
    case ID_WINDOW_PREVIOUS:
        return mdi_->subWindowList().size() > 1;
    case ID_WINDOW_CLOSE_BOARD:
        return activeBoard() != nullptr;
    default:
        break;
    }
    // An id that neither the cases above nor the view knows is disabled, and so onCommand ignores
    // it.
    if (!isViewCommand(id))
        return false;
    BoardWidget* board = activeBoard();
    return board && board->view().isEnabled(id);
}

// A disabled action's shortcut does not work either, so refreshing only when a menu opens would
// leave accelerators out of date.
void CMainFrame::updateCommandStates()
{
    for (const auto& [id, a] : actions_)
        a->setEnabled(isCommandEnabled(id));
}

void CMainFrame::onCommand(int id)
{
    // Asked again because the greying dates from the last refresh, and a direct caller does not
    // pass through an action at all.
    if (!isCommandEnabled(id))
        return;
    // What the status line held for the lecturer (an export's end) has been seen.
    if (BoardWidget* board = activeBoard())
        board->view().lecturerActed();
    // May be null here; only the close and save cases use it, and they are enabled only with an
    // active lecture.
    LectureDocument* lecture = documents_.active();
    switch (id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_APP_ABOUT:
        if (appCommands_)
            appCommands_(id);
        break;
    case ID_FILE_CLOSE:
        documents_.close(*lecture);
        break;
    case ID_FILE_SAVE:
        documents_.save(*lecture);
        break;
    case ID_FILE_SAVE_AS:
        documents_.saveAs(*lecture);
        break;
    case ID_APP_EXIT:
        // Goes through closeEvent, so Exit can be refused just like the window's close box.
        close();
        break;
    case ID_HELP_KEYBOARD:
        CShortcutsWindow::showFor(this);
        break;
    case ID_WINDOW_CASCADE:
        mdi_->cascadeSubWindows();
        break;
    case ID_WINDOW_TILE:
        mdi_->tileSubWindows();
        break;
    case ID_WINDOW_ARRANGE:
        arrangeIcons();
        break;
    // The other window's focus stops this one's transport, as a click on it does.
    case ID_WINDOW_NEXT:
        mdi_->activateNextSubWindow();
        break;
    case ID_WINDOW_PREVIOUS:
        mdi_->activatePreviousSubWindow();
        break;
    case ID_WINDOW_CLOSE_BOARD:
        // As its close box: the lecture decides whether the board may go.
        if (BoardWidget* board = activeBoard())
            board->frame().close();
        break;
    case CMD_IMPORT_IMAGE:
        if (BoardWidget* board = activeBoard())
            importImage(*board);
        break;
    case CMD_IMPORT_SLIDES:
        if (BoardWidget* board = activeBoard())
            importSlides(*board);
        break;
    case CMD_EXPORT_FINAL_BOARD_IMAGE:
        if (BoardWidget* board = activeBoard())
            exportFinalBoardImage(*board);
        break;
    case CMD_EXPORT_ALL_BOARD_IMAGES:
        if (BoardWidget* board = activeBoard())
            exportAllBoardImages(*board);
        break;
    default:
        if (BoardWidget* board = activeBoard())
            board->view().onCommand(id);
        break;
    }
    // The command may have closed a lecture or changed the board, so the enabling is brought up to
    // date without waiting for a tick.
    updateCommandStates();
}

void CMainFrame::arrangeIcons()
{
    // Minimised windows in a row along the bottom of the area, wrapping upwards.
    const QSize area = mdi_->viewport()->size();
    int x = 0;
    int y = area.height();
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize s = w->size();
        // y is the bottom edge of the current row. In an area 500 x 300, three windows of 200 x 30
        // go to (0, 270), (200, 270) and (0, 240). The test on x keeps a window wider than the
        // area from leaving an empty row below it.
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y -= s.height();
        }
        w->move(x, y - s.height());
        x += s.width();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // One refusal keeps the main window open, and the window's place is saved only when the close
    // goes ahead.
    if (!documents_.closeAll()) {
        event->ignore();
        return;
    }
    saveWindowPlace();
    QMainWindow::closeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance Qt sends no drop, so drags with no local file are turned away at the
    // edge.
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    activateWindow();
    // Slides go after the focused board of the lecture in front, as the command puts them.
    // Without a lecture they are offered to the document manager, which says what they are not.
    if (BoardWidget* board = activeBoard(); board && areSlideFiles(files)) {
        if (isCommandEnabled(CMD_IMPORT_SLIDES)) {
            board->view().lecturerActed();
            importSlideFiles(*board, files);
        }
        // Slides dropped on a board end here even if importing is disabled at the moment; they are
        // not then tried as lectures.
        return;
    }
    for (const QString& file : files)
        documents_.openDocument(file);
}

}  // namespace mirvane
