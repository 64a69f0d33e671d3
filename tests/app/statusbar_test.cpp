/*
 * Tests the main status bar at two levels. Frame holds a bar in a plain main window with two
 * menus, and DrivenStore feeds it sound levels one tick at a time, so those tests decide exactly
 * what has arrived before each check. Program starts the whole application in a temporary home and
 * presses keys on its board; there the application's own heartbeat updates the bar, so the checks
 * retry until a time limit. Both levels read the microphone pane through shownBy(), which turns
 * whatever page is up into one string.
 */
#include "tests/app/scriptedprompts.h"
#include "tests/support/audio/scriptedwavebackend.h"

#include "app/boardwidget.h"
#include "app/documentmanager.h"
#include "app/lecturedocument.h"
#include "app/lockindicators.h"
#include "app/mainfrm.h"
#include "app/mainstatusbar.h"
#include "app/scribble.h"
#include "audio/audiomanager.h"
#include "audio/inputlevel.h"
#include "audio/nullwavedevice.h"
#include "audio/simulatedwavebackend.h"
#include "audio/waverecorder.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"
#include "view/displaystate.h"
#include "view/tooloptions.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

using mirvane::InputLevel;
using mirvane::MainStatusBar;

namespace {

// The form is position/length, transport state, then tool and colour in brackets.
const QString initialText = QStringLiteral("0.0/0.0 stopped (pen, black)");

// Formats the local time through the C library, so "%x" and "%X" follow the C locale and the bytes
// are read as local 8-bit text. strftime() returns 0 when the result does not fit in 128 bytes,
// which gives an empty string.
QString strftimeNow(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::array<char, 128> text{};
    const std::size_t n = std::strftime(text.data(), text.size(), format, std::localtime(&now));
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(n));
}

// A main window wired the way the program wires its own.
struct Frame {
    QMainWindow window;
    // The window owns the bar, and the menu bar's menus and actions too; the pointers here are for
    // access only and die with the window.
    MainStatusBar* bar = new MainStatusBar(&window);
    QMenu* fileMenu = nullptr;
    QMenu* controlMenu = nullptr;
    QAction* newAction = nullptr;
    QAction* recordAction = nullptr;

    Frame()
    {
        window.setStatusBar(bar);
        // Also serves as the place where a key event is sent that is not meant for the bar.
        window.setCentralWidget(new QWidget);
        // The tests of long texts rely on this width of 800.
        window.resize(800, 600);
        fileMenu = window.menuBar()->addMenu(QStringLiteral("&File"));
        newAction = fileMenu->addAction(QStringLiteral("&New"));
        newAction->setStatusTip(QStringLiteral("Create a new document"));
        controlMenu = window.menuBar()->addMenu(QStringLiteral("&Control"));
        recordAction = controlMenu->addAction(QStringLiteral("&Record"));
        recordAction->setStatusTip(QStringLiteral("Start Recording"));
        // The bar learns about menus from these three signals alone: one opens, one closes, one
        // names the action under the pointer.
        for (QMenu* menu : {fileMenu, controlMenu}) {
            QObject::connect(menu, &QMenu::aboutToShow, bar, &MainStatusBar::menuAboutToShow);
            QObject::connect(menu, &QMenu::aboutToHide, bar, &MainStatusBar::menuClosed);
            QObject::connect(menu, &QMenu::hovered, bar, &MainStatusBar::menuSelection);
        }
    }

    bool show()
    {
        window.show();
        // False when the window is not exposed in time. Visibility and geometry mean little before
        // that, so each test verifies the result first.
        return QTest::qWaitForWindowExposed(&window);
    }

    // Finds a pane by its object name and returns null if there is none of that name and type.
    QLabel* pane(const char* name) const { return bar->findChild<QLabel*>(QString::fromLatin1(name)); }
    QStackedWidget* microphonePane() const { return bar->findChild<QStackedWidget*>(QStringLiteral("microphonePane")); }
    QProgressBar* levelMeter() const { return bar->findChild<QProgressBar*>(QStringLiteral("inputLevelMeter")); }
    QLabel* statusPane() const { return pane("statusTextPane"); }
    // Listed from left to right, an order that panesStandInOrder() relies on.
    std::array<QLabel*, 5> permanentPanes() const
    {
        return {pane("capsPane"), pane("numPane"), pane("scrollPane"), pane("datePane"), pane("timePane")};
    }

    // Opens the menu as a user does, with a click in the middle of its title. The click returns
    // with the popup open, so the test goes on while the menu is up.
    void openMenu(QMenu* menu)
    {
        QMenuBar* menuBar = window.menuBar();
        QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(menu->menuAction()).center());
    }

    // Brings the geometry up to date. Showing, hiding or resizing a pane only posts a layout
    // request, so a width read straight afterwards could still be the old one.
    void settle()
    {
        QCoreApplication::processEvents();
        if (bar->layout())
            bar->layout()->activate();
    }
};

// What the microphone pane shows: "" empty, "meter N" the bar at N dB, or
// the warning's text.
QString shownBy(const QStackedWidget* pane)
{
    // The pane itself must not be null. A page that is neither a progress bar nor a label, or no
    // page at all, falls through both casts to the empty string.
    QWidget* page = pane->currentWidget();
    if (const auto* meter = qobject_cast<const QProgressBar*>(page))
        return QStringLiteral("meter %1").arg(meter->value());
    if (const auto* label = qobject_cast<const QLabel*>(page))
        return label->text();
    return {};
}

// One sample stands out of a silent chunk, so the chunk's peak is that sample's size whatever its
// sign. Against a full scale of 32768, 16384 is half, or -6 dB, and 3277 is a tenth, or -20 dB.
std::vector<std::int16_t> chunkPeakingAt(std::int16_t sample)
{
    std::vector<std::int16_t> chunk(mirvane::CHUNK_SAMPLES, 0);
    chunk[100] = sample;
    return chunk;
}

// A lecture's store on the driven simulated device, fed to the bar as the
// heartbeat feeds it.
struct DrivenStore {
    // Declared before the store, which is given a reference to it, so that it is destroyed after
    // the store.
    mirvane::test::ScriptedWaveBackend backend;
    mirvane::AudioManager store{200, backend};

    // Buffers come back when the test fills them, on this same thread, so a stop gains nothing by
    // waiting.
    DrivenStore() { store.waveRecorder().setStopTimeout(std::chrono::milliseconds(0)); }
    // Delivers the chunks one by one, servicing after each so that the store takes one before the
    // next is filled. The input must be recording, or the comparison fails. A failed QCOMPARE
    // leaves only this helper; the test that called it runs on, already marked as failed.
    void fill(int count, const std::vector<std::int16_t>& samples)
    {
        for (int i = 0; i < count; ++i) {
            QCOMPARE(backend.fillInput(1, samples), 1);
            store.serviceBuffers();
        }
    }
    // Services first, so that the bar is shown the state after this tick's buffers and not the one
    // before.
    void tick(MainStatusBar& bar)
    {
        store.serviceBuffers();
        bar.showInputLevel(&store);
    }
};

// The whole program, as the user starts it, with the sound devices the test
// chooses for its lectures.
struct Program {
    // Declared before the application, so the directory and the prompts are still there while it
    // shuts down.
    QTemporaryDir dir;
    mirvane::test::ScriptedPrompts prompts;
    std::unique_ptr<mirvane::CScribbleApp> app;

    Program()
    {
        // Both variables have to be set before the application is made, so that settings and data
        // go to the temporary directory and not to the user's own. They stay set for the process;
        // the next Program overwrites them.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        // These settings belong to the process, not to the application object, so an earlier
        // test's changes would carry over.
        mirvane::display::reset();
        mirvane::tooloptions::reset();
        app = std::make_unique<mirvane::CScribbleApp>();
    }
    ~Program()
    {
        // There is no main frame if start() failed or was not called. Marking the lectures
        // unmodified leaves the closing program no changes to ask about.
        if (app && app->mainFrame())
            for (mirvane::LectureDocument* d : docs().documents())
                d->setModified(false);
        app.reset();
    }
    bool start()
    {
        // A splash would swallow the first key press of a test. The exposure wait runs only if
        // initInstance() succeeded, because main() dereferences the main frame.
        return app->initInstance({QStringLiteral("--no-splash")}) && QTest::qWaitForWindowExposed(&main());
    }
    // This and the accessors below need a successful start().
    mirvane::CMainFrame& main() const { return *app->mainFrame(); }
    mirvane::DocumentManager& docs() const { return main().documents(); }
    // Looks up the active board on each call. A reference kept from before replaceLecture() would
    // point at the closed lecture's board.
    mirvane::BoardWidget& board() const { return *main().activeBoard(); }
    QStackedWidget* microphonePane() const
    {
        return main().findChild<QStackedWidget*>(QStringLiteral("microphonePane"));
    }
    QString shown() const { return shownBy(microphonePane()); }
    // In place of the first lecture, one whose sound goes through backend.
    void replaceLecture(mirvane::WaveBackend& backend, const QString& file = {})
    {
        // Set before the next lecture is made, so that it is the one to use this backend. The
        // caller keeps ownership, and the backend has to outlive this Program.
        docs().setWaveBackend(&backend);
        docs().close(*docs().active());
        if (file.isEmpty())
            docs().newDocument();
        else
            docs().openDocument(file);
        // The new board is a different widget, so the focus has to be given again.
        board().setFocus();
    }
    void key(Qt::Key k) { QTest::keyClick(&board(), k); }
};

}  // namespace

class StatusBarTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheInitialStatusText();
    void panesStandInOrder();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs the test once
    // for each of its rows.
    void setStatusTextShowsAtOnceAndCuts_data();
    void setStatusTextShowsAtOnceAndCuts();
    void statusTipCoversPaneZeroUntilCleared();
    void refreshEndsAPromptOutsideMenus();
    void menuOpenAndCloseLeavesPaneZeroAsBefore();
    void movingToAnotherMenuStaysWidened();
    void dateAndTimeFollowTheClockAndFitTheirText();
    void indicatorsFollowTheLockState();
    void microphonePaneShowsTheLevelAndTheWarnings();
    void microphonePaneEmptiesOnceTheHeartbeatStops();
    void microphonePaneSaysWhichDeviceWasLost_data();
    void microphonePaneSaysWhichDeviceWasLost();
    void programShowsTheLevelWhileRecordingAndNothingWhenStopped();
    void programWarnsOfASilentMicrophoneAfterThreeSeconds();
    void programWarnsOfAMissingMicrophoneWithoutAMessageBox();
    void programStopsAndSaysSoWhenTheSoundServerDies();
};

void StatusBarTest::startsWithTheInitialStatusText()
{
    Frame f;
    QVERIFY(f.show());
    QCOMPARE(f.bar->statusText(), initialText);
    QCOMPARE(f.statusPane()->text(), initialText);
    QVERIFY(f.statusPane()->isVisible());
    QVERIFY(!f.bar->widened());
    QCOMPARE(f.bar->menuActive(), 0);
}

void StatusBarTest::panesStandInOrder()
{
    Frame f;
    QVERIFY(f.show());
    f.settle();
    // Carries the right edge of the last pane through the checks. QRect::right() is the last
    // column inside, so a pane 500 wide at 0 ends at 499 and its neighbour may start at 500.
    int left = f.statusPane()->geometry().right();
    // The microphone pane stands between the status text and the indicators,
    // empty while nothing records.
    QStackedWidget* microphone = f.microphonePane();
    QVERIFY(microphone);
    QVERIFY(microphone->isVisible());
    QVERIFY(microphone->x() > left);
    QCOMPARE(shownBy(microphone), QString());
    left = microphone->geometry().right();
    for (QLabel* pane : f.permanentPanes()) {
        QVERIFY(pane);
        QVERIFY(pane->isVisible());
        QVERIFY2(pane->x() > left, qPrintable(pane->objectName()));
        left = pane->geometry().right();
    }
    // The status text takes what the others leave.
    QVERIFY(f.statusPane()->width() > f.bar->width() / 2);
}

void StatusBarTest::setStatusTextShowsAtOnceAndCuts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // One character outside the basic plane, which QString stores as a surrogate pair and counts
    // as two.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("status line") << "12.3/45.6 stopped (thick pen, red)" << "12.3/45.6 stopped (thick pen, red)";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("1023 fits") << QString(1023, 'a') << QString(1023, 'a');
    // The limit is 1023 UTF-16 units, so here the last one is dropped.
    QTest::newRow("1024 cut") << QString(1024, 'b') << QString(1023, 'b');
    QTest::newRow("far too long") << QString(5000, 'c') << QString(1023, 'c');
    // 1022 + 2 = 1024 units. A plain cut at 1023 would keep the first half of the pair, so the
    // whole pair has to go and 1022 remain.
    QTest::newRow("no half surrogate") << QString(1022, 'd') + smile << QString(1022, 'd');
    // 1021 + 2 + 1 = 1024 units. The cut at 1023 falls right behind the pair, so only the "f" is
    // lost.
    QTest::newRow("whole pair fits") << QString(1021, 'e') + smile + "f" << QString(1021, 'e') + smile;
}

void StatusBarTest::setStatusTextShowsAtOnceAndCuts()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Frame f;
    QVERIFY(f.show());
    f.bar->setStatusText(text);
    QCOMPARE(f.bar->statusText(), shown);
    QCOMPARE(f.statusPane()->text(), shown);
    QVERIFY(f.statusPane()->isVisible());
    // A long line is clipped by the pane, it never widens the window.
    f.settle();
    QCOMPARE(f.window.width(), 800);
    // The current width alone could hide the trouble until the next layout; a minimum above 800
    // would push the window wider then.
    QVERIFY(f.window.minimumSizeHint().width() < 800);
}

void StatusBarTest::statusTipCoversPaneZeroUntilCleared()
{
    Frame f;
    QVERIFY(f.show());
    // What hovering an action sends to the main window.
    f.recordAction->showStatusText(&f.window);
    QCOMPARE(f.bar->currentMessage(), QStringLiteral("Start Recording"));
    // QStatusBar hides its ordinary widgets while a temporary message is up, and pane zero is one
    // of them.
    QVERIFY(!f.statusPane()->isVisible());

    // The heartbeat keeps writing; the prompt stays, the text is kept.
    f.bar->setStatusText(QStringLiteral("1.0/1.0 recording (pen, black)"));
    QCOMPARE(f.bar->currentMessage(), QStringLiteral("Start Recording"));

    // The hover ends with an empty tip.
    QStatusTipEvent empty{QString()};
    QCoreApplication::sendEvent(&f.window, &empty);
    QVERIFY(f.bar->currentMessage().isEmpty());
    QVERIFY(f.statusPane()->isVisible());
    QCOMPARE(f.statusPane()->text(), QStringLiteral("1.0/1.0 recording (pen, black)"));

    // The same covering and uncovering, this time by direct calls instead of tip events.
    f.bar->showMessage(QStringLiteral("Ready"));
    QVERIFY(!f.statusPane()->isVisible());
    f.bar->clearMessage();
    QVERIFY(f.statusPane()->isVisible());
    QCOMPARE(f.statusPane()->text(), QStringLiteral("1.0/1.0 recording (pen, black)"));
}

void StatusBarTest::refreshEndsAPromptOutsideMenus()
{
    Frame f;
    QVERIFY(f.show());
    f.bar->showMessage(QStringLiteral("Ready"));
    // With no menu open, a refresh drops any temporary message;
    // menuOpenAndCloseLeavesPaneZeroAsBefore() covers the case where it must not.
    f.bar->refreshPanes();
    QVERIFY(f.bar->currentMessage().isEmpty());
    QVERIFY(f.statusPane()->isVisible());
    QCOMPARE(f.statusPane()->text(), initialText);
}

void StatusBarTest::menuOpenAndCloseLeavesPaneZeroAsBefore()
{
    Frame f;
    QVERIFY(f.show());
    f.bar->setStatusText(QStringLiteral("4.5/9.0 stopped (pen, blue)"));
    f.settle();
    // Measured after the layout has settled, since the last check of each round expects exactly
    // this width again.
    const int widthBefore = f.statusPane()->width();

    // The second round catches anything the first one leaves behind, such as a pane still hidden
    // or a menu still counted as open.
    for (int round = 0; round < 2; ++round) {
        f.openMenu(f.fileMenu);
        QVERIFY(f.fileMenu->isVisible());
        QVERIFY(f.bar->widened());
        for (QLabel* pane : f.permanentPanes())
            QVERIFY2(!pane->isVisible(), qPrintable(pane->objectName()));
        QVERIFY(!f.microphonePane()->isVisible());

        // Making an action active emits the menu's hovered signal, which is what puts the tip on
        // the bar.
        f.fileMenu->setActiveAction(f.newAction);
        QCOMPARE(f.bar->currentMessage(), QStringLiteral("Create a new document"));
        QCOMPARE(f.bar->menuActive(), 1);
        // The clock does not take the prompt away while the menu is open.
        f.bar->refreshPanes();
        QCOMPARE(f.bar->currentMessage(), QStringLiteral("Create a new document"));

        QTest::keyClick(f.fileMenu, Qt::Key_Escape);
        QVERIFY(!f.fileMenu->isVisible());
        // The panes have just come back, so their widths are not valid until the layout has run.
        f.settle();
        QVERIFY(!f.bar->widened());
        QCOMPARE(f.bar->menuActive(), 0);
        for (QLabel* pane : f.permanentPanes())
            QVERIFY2(pane->isVisible(), qPrintable(pane->objectName()));
        QVERIFY(f.microphonePane()->isVisible());
        QVERIFY(f.bar->currentMessage().isEmpty());
        QVERIFY(f.statusPane()->isVisible());
        QCOMPARE(f.statusPane()->text(), QStringLiteral("4.5/9.0 stopped (pen, blue)"));
        QCOMPARE(f.statusPane()->width(), widthBefore);
    }
}

void StatusBarTest::movingToAnotherMenuStaysWidened()
{
    Frame f;
    QVERIFY(f.show());
    f.openMenu(f.fileMenu);
    QVERIFY(f.fileMenu->isVisible());
    // Sliding along the menu bar: one popup hides, the next one opens.
    f.openMenu(f.controlMenu);
    QVERIFY(f.controlMenu->isVisible());
    QVERIFY(!f.fileMenu->isVisible());
    // The first menu's closing and the second one's opening both reach the bar during the slide.
    // Whatever their order, the bar has to end up widened.
    QVERIFY(f.bar->widened());
    for (QLabel* pane : f.permanentPanes())
        QVERIFY(!pane->isVisible());
    f.controlMenu->setActiveAction(f.recordAction);
    QCOMPARE(f.bar->currentMessage(), QStringLiteral("Start Recording"));

    // hide() emits aboutToHide, the signal the bar takes as the end of the menu. This time no
    // other menu follows, so the panes return.
    f.controlMenu->hide();
    QVERIFY(!f.controlMenu->isVisible());
    QVERIFY(!f.bar->widened());
    QVERIFY(f.bar->currentMessage().isEmpty());
    QCOMPARE(f.statusPane()->text(), initialText);
}

void StatusBarTest::dateAndTimeFollowTheClockAndFitTheirText()
{
    // The clock may move on while the frame is being built, so it is read before and after and
    // either reading is accepted. With 12:00:00 before and 12:00:01 after, both texts pass.
    const QString dateBefore = strftimeNow("%x");
    const QString timeBefore = strftimeNow("%X");
    auto f = std::make_unique<Frame>();
    QVERIFY(f->show());
    const QString dateAfter = strftimeNow("%x");
    const QString timeAfter = strftimeNow("%X");

    QLabel* date = f->pane("datePane");
    QLabel* time = f->pane("timePane");
    // Filled at construction: the placeholders never show.
    QVERIFY2(date->text() == dateBefore || date->text() == dateAfter, qPrintable(date->text()));
    QVERIFY2(time->text() == timeBefore || time->text() == timeAfter, qPrintable(time->text()));

    // A larger font in the bar makes the panes wider; they follow at the next refresh.
    QFont big = f->bar->font();
    big.setPointSize(big.pointSize() * 3);
    // The first pass uses the font the bar already has, the second one three times its size.
    for (const QFont& font : {f->bar->font(), big}) {
        f->bar->setFont(font);
        f->bar->refreshPanes();
        f->settle();
        const QFontMetrics metrics(f->bar->font());
        for (QLabel* pane : {date, time}) {
            QVERIFY(pane->isEnabled());
            // The pane is exactly as wide as its text in the bar's current font, with no margin on
            // either side.
            QCOMPARE(pane->width(), metrics.horizontalAdvance(pane->text()));
        }
    }
}

void StatusBarTest::indicatorsFollowTheLockState()
{
    Frame f;
    QVERIFY(f.show());
    const std::array<QLabel*, 3> panes = {f.pane("capsPane"), f.pane("numPane"), f.pane("scrollPane")};
    QCOMPARE(panes[0]->text(), QStringLiteral("CAP"));
    QCOMPARE(panes[1]->text(), QStringLiteral("NUM"));
    QCOMPARE(panes[2]->text(), QStringLiteral("SCRL"));

    // Switched on by hand so that the refresh has something to undo. Without this, panes that were
    // already off would pass even if the key press did nothing.
    for (QLabel* pane : panes)
        pane->setEnabled(true);
    // A lock key anywhere in the program refreshes them before the next tick.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
    // Sent to the central widget and not to the bar, which therefore has to notice keys meant for
    // other widgets.
    QCoreApplication::sendEvent(f.window.centralWidget(), &press);

    const mirvane::LockState state = mirvane::currentLockState();
    // Off X11 the lock state is expected to be unknown, and then all three panes must be disabled.
    // On X11 they have to match whatever the keyboard reports.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QVERIFY(!state.known);
    QCOMPARE(panes[0]->isEnabled(), state.known && state.caps);
    QCOMPARE(panes[1]->isEnabled(), state.known && state.num);
    QCOMPARE(panes[2]->isEnabled(), state.known && state.scroll);
    // Unknown or off, the label keeps its text.
    QCOMPARE(panes[0]->text(), QStringLiteral("CAP"));
}

void StatusBarTest::microphonePaneShowsTheLevelAndTheWarnings()
{
    Frame f;
    QVERIFY(f.show());
    DrivenStore d;
    QStackedWidget* pane = f.microphonePane();
    d.tick(*f.bar);
    QCOMPARE(shownBy(pane), QString());

    d.store.setState(mirvane::AUDIOSTATE_RECORD, 0);
    d.tick(*f.bar);
    // Recording with no chunk in yet already shows the bar, at its lower end.
    QCOMPARE(shownBy(pane), QStringLiteral("meter -60"));
    // A negative peak counts by its size: 16384 / 32768 is one half, which is -6.02 dB and shows
    // as -6.
    d.fill(2, chunkPeakingAt(-16384));
    d.tick(*f.bar);
    QCOMPARE(shownBy(pane), QStringLiteral("meter -6"));
    QVERIFY(pane->isVisible());
    QCOMPARE(f.levelMeter()->minimum(), InputLevel::FLOOR_DB);
    QCOMPARE(f.levelMeter()->maximum(), 0);

    // One chunk short of the warning: 29 silent chunks still read as the bottom of the meter, and
    // the 30th below turns it into the text.
    d.fill(29, chunkPeakingAt(0));
    d.tick(*f.bar);
    QCOMPARE(shownBy(pane), QStringLiteral("meter -60"));
    d.fill(1, chunkPeakingAt(0));
    d.tick(*f.bar);
    QCOMPARE(shownBy(pane), QStringLiteral("Microphone silent"));
    // A single chunk with sound ends the warning. 3277 / 32768 is 0.1, which is -20 dB.
    d.fill(1, chunkPeakingAt(3277));
    d.tick(*f.bar);
    QCOMPARE(shownBy(pane), QStringLiteral("meter -20"));

    d.store.setState(mirvane::AUDIOSTATE_STOP, 0);
    d.tick(*f.bar);
    QCOMPARE(shownBy(pane), QString());

    // An input that does not open: the warning, also once stopped, until P.
    d.backend.scriptInputOpens({mirvane::WAVE_ERR_NO_DEVICE});
    d.store.setState(mirvane::AUDIOSTATE_RECORD, 0);
    d.tick(*f.bar);
    QCOMPARE(shownBy(pane), QStringLiteral("No microphone"));
    d.store.setState(mirvane::AUDIOSTATE_STOP, 0);
    d.tick(*f.bar);
    QCOMPARE(shownBy(pane), QStringLiteral("No microphone"));
    // It fits the pane, which keeps its width whatever it shows.
    const QLabel* warning = qobject_cast<const QLabel*>(pane->currentWidget());
    // The pane does not grow for a long warning, so the text has to fit the width it already has.
    QVERIFY(warning->fontMetrics().horizontalAdvance(warning->text()) <= pane->width());
    d.store.setState(mirvane::AUDIOSTATE_PLAY, 0);
    d.tick(*f.bar);
    QCOMPARE(shownBy(pane), QString());
    d.store.setState(mirvane::AUDIOSTATE_STOP, 0);
}

void StatusBarTest::microphonePaneEmptiesOnceTheHeartbeatStops()
{
    Frame f;
    QVERIFY(f.show());
    {
        DrivenStore d;
        d.store.setState(mirvane::AUDIOSTATE_RECORD, 0);
        d.fill(1, chunkPeakingAt(16384));
        d.tick(*f.bar);
        QCOMPARE(shownBy(f.microphonePane()), QStringLiteral("meter -6"));
        // A clock refresh between two ticks changes nothing.
        f.bar->refreshPanes();
        // A tick between two refreshes keeps the meter alive. The sequence is tick, refresh, tick,
        // refresh, and the reading stays; only a refresh with no tick since the last one empties
        // the pane.
        d.tick(*f.bar);
        f.bar->refreshPanes();
        QCOMPARE(shownBy(f.microphonePane()), QStringLiteral("meter -6"));
        // No tick follows, so the bar is never shown the stopped state and still displays -6 when
        // the store is destroyed.
        d.store.setState(mirvane::AUDIOSTATE_STOP, 0);
    }
    // The lecture closed while recording, and with it the heartbeat.
    f.bar->refreshPanes();
    QCOMPARE(shownBy(f.microphonePane()), QString());
}

void StatusBarTest::programShowsTheLevelWhileRecordingAndNothingWhenStopped()
{
    Program p;
    QVERIFY(p.start());
    p.board().setFocus();
    QCOMPARE(p.shown(), QString());
    p.key(Qt::Key_R);
    // The simulated microphone's steady tone.
    using Simulated = mirvane::SimulatedWaveBackend;
    // Worked out from the backend's own chunk with the functions of InputLevel, so the test holds
    // no fixed number that a change of the tone would break.
    const int tone = InputLevel::decibels(InputLevel::chunkPeak(Simulated::inputChunk(Simulated::Input::Tone).data()));
    // The first chunk and the tick that shows it arrive in their own time, so the check retries
    // while events are processed.
    QTRY_COMPARE_WITH_TIMEOUT(p.shown(), QStringLiteral("meter %1").arg(tone), 5000);
    QVERIFY(p.microphonePane()->isVisible());
    p.key(Qt::Key_S);
    QTRY_COMPARE_WITH_TIMEOUT(p.shown(), QString(), 2000);
    QVERIFY(p.prompts.messages.isEmpty());
}

void StatusBarTest::programWarnsOfASilentMicrophoneAfterThreeSeconds()
{
    // Made first, so that it outlives the lecture's devices.
    mirvane::SimulatedWaveBackend muted(mirvane::SimulatedWaveBackend::Input::Silence);
    Program p;
    QVERIFY(p.start());
    p.replaceLecture(muted);
    const mirvane::AudioManager& audio = *p.board().lecture().doc().audio;
    p.key(Qt::Key_R);
    // Silence reads as the bottom of the meter until 3 s of it have come in.
    QTRY_VERIFY_WITH_TIMEOUT(audio.boardChunkCount() >= 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(p.shown(), QStringLiteral("meter -60"), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(p.shown(), QStringLiteral("Microphone silent"), 15000);
    // The warning must not come early: the silence it reports has to have been recorded by then.
    QVERIFY(audio.boardChunkCount() >= InputLevel::SILENT_CHUNKS);
    // The warning does not stop the recording.
    QCOMPARE(p.board().lecture().doc().transportState, mirvane::DOCSTATE_RECORD);
    p.key(Qt::Key_S);
    QTRY_COMPARE_WITH_TIMEOUT(p.shown(), QString(), 2000);
    QVERIFY(p.prompts.messages.isEmpty());
}

void StatusBarTest::programWarnsOfAMissingMicrophoneWithoutAMessageBox()
{
    Program p;
    QVERIFY(p.start());
    // A lecture with sound, so that P has something to play.
    const QString file = p.dir.filePath(QStringLiteral("talk.lec"));
    {
        // The host is declared before the document that refers to it, and the block closes both
        // before the program opens the file.
        mirvane::HeadlessHost host;
        mirvane::CScribbleDoc doc(host, host, &mirvane::nullWaveBackend());
        doc.onNewDocument();
        const std::vector<std::int16_t> sound = chunkPeakingAt(5000);
        for (int i = 0; i < 5; ++i) {
            // The null backend delivers no sound, so the chunks are handed to the store directly,
            // at positions 0 to 4. At ten chunks a second that makes half a second.
            doc.audio->serviceBuffers();
            doc.audio->processChunk(sound.data(), i);
        }
        QString error;
        QVERIFY2(doc.onSaveDocument(file, &error), qPrintable(error));
    }
    p.replaceLecture(mirvane::nullWaveBackend(), file);
    // Both references are taken after replaceLecture(), so they belong to the lecture that stays
    // open.
    mirvane::BoardWidget& b = p.board();
    const mirvane::CScribbleDoc& doc = b.lecture().doc();
    QCOMPARE(doc.audio->boardChunkCount(), 5);

    p.key(Qt::Key_R);
    QTRY_COMPARE_WITH_TIMEOUT(p.shown(), QStringLiteral("No microphone"), 2000);
    // Non-modal: no message, nothing took the keyboard.
    QVERIFY(p.prompts.messages.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&b));

    p.key(Qt::Key_S);
    QCOMPARE(doc.transportState, mirvane::DOCSTATE_STOP);
    // Ticks go by; the warning stays while stopped.
    QTest::qWait(300);
    QCOMPARE(p.shown(), QStringLiteral("No microphone"));
    // Playing is what clears the warning here; the stop above did not.
    p.key(Qt::Key_P);
    QTRY_COMPARE_WITH_TIMEOUT(p.shown(), QString(), 2000);
    p.key(Qt::Key_S);
    QVERIFY(p.prompts.messages.isEmpty());
}

void StatusBarTest::microphonePaneSaysWhichDeviceWasLost_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("stalls");  // else the stream breaks
    // Held as the key's character code, since the column is an int.
    QTest::addColumn<int>("then");     // what the lecturer does next: R, P or S
    QTest::addColumn<QString>("lost");
    const QString microphone = QStringLiteral("Microphone lost");
    const QString speaker = QStringLiteral("Speaker lost");
    QTest::newRow("microphone's stream breaks, then S") << mirvane::AUDIOSTATE_RECORD << false << int('S') << microphone;
    QTest::newRow("microphone stalls, then R") << mirvane::AUDIOSTATE_RECORD << true << int('R') << microphone;
    QTest::newRow("speaker's stream breaks, then P") << mirvane::AUDIOSTATE_PLAY << false << int('P') << speaker;
    QTest::newRow("speaker stalls, then R") << mirvane::AUDIOSTATE_PLAY << true << int('R') << speaker;
}

// The warning comes with the tick that found the device gone, stays over the
// transport's stop and the ticks after it, and goes with the next R, P or S.
void StatusBarTest::microphonePaneSaysWhichDeviceWasLost()
{
    QFETCH(int, state);
    QFETCH(bool, stalls);
    QFETCH(int, then);
    QFETCH(QString, lost);
    Frame f;
    QVERIFY(f.show());
    DrivenStore d;
    QStackedWidget* pane = f.microphonePane();
    const std::vector<std::int16_t> sound = chunkPeakingAt(5000);
    // Five chunks put straight into the store give playback something to play and a recording
    // something to follow.
    for (int i = 0; i < 5; ++i)
        d.store.processChunk(sound.data(), i);
    // A recording starts behind the five chunks, playback at the beginning.
    d.store.setState(state, state == mirvane::AUDIOSTATE_RECORD ? 5 : 0);
    // Two buffers pass through the device first, so that it is lost in mid-stream and not while
    // starting.
    if (state == mirvane::AUDIOSTATE_RECORD)
        d.fill(2, sound);
    else
        d.backend.completeOutput(2);
    d.tick(*f.bar);

    // A stall is time passing with no buffer completed, so only the clock moves. A broken stream
    // fails at once, with no time passing.
    if (stalls)
        d.backend.advanceClock(mirvane::WAVE_STALL_MS);
    else
        d.backend.failStreams();
    d.tick(*f.bar);
    QCOMPARE(shownBy(pane), lost);
    const QLabel* warning = qobject_cast<const QLabel*>(pane->currentWidget());
    QVERIFY(warning->fontMetrics().horizontalAdvance(warning->text()) <= pane->width());
    // The transport's own stop, as the view's tick runs it.
    d.store.setState(mirvane::AUDIOSTATE_STOP, 0);
    d.tick(*f.bar);
    d.tick(*f.bar);
    QCOMPARE(shownBy(pane), lost);

    if (then == 'S')
        d.store.setState(mirvane::AUDIOSTATE_STOP, 0);
    else if (then == 'R')
        d.store.setState(mirvane::AUDIOSTATE_RECORD, d.store.boardChunkCount());
    else
        d.store.setState(mirvane::AUDIOSTATE_PLAY, 0);
    d.tick(*f.bar);
    QVERIFY2(shownBy(pane) != lost, qPrintable(shownBy(pane)));
    // A new recording has no chunk in yet and shows the bottom of the meter. Playing and stopping
    // leave the pane empty.
    QCOMPARE(shownBy(pane), then == 'R' ? QStringLiteral("meter -60") : QString());
    d.store.setState(mirvane::AUDIOSTATE_STOP, 0);
}

// The sound server dies under a recording and then under playback: the
// heartbeat stops the transport, the status line says "stopped", the pane
// says which device went, and the recording so far is kept.
void StatusBarTest::programStopsAndSaysSoWhenTheSoundServerDies()
{
    // Made first, so that it outlives the lecture's devices.
    mirvane::test::ScriptedWaveBackend backend(mirvane::test::ScriptedWaveBackend::Mode::Realtime);
    Program p;
    QVERIFY(p.start());
    p.replaceLecture(backend);
    const mirvane::CScribbleDoc& doc = p.board().lecture().doc();
    p.key(Qt::Key_R);
    // A second, so that playing it back below lasts past the loss.
    QTRY_VERIFY_WITH_TIMEOUT(doc.audio->boardChunkCount() >= 10, 5000);
    backend.failStreams();
    QTRY_COMPARE_WITH_TIMEOUT(p.shown(), QStringLiteral("Microphone lost"), 2000);
    QCOMPARE(doc.transportState, mirvane::DOCSTATE_STOP);
    // Read only after the transport has stopped, so the count no longer grows while the expected
    // text is made from it.
    const int kept = doc.audio->boardChunkCount();
    QVERIFY(kept >= 10);
    // Ten chunks make a second, so 12 chunks give 12 / 10 = 1 and 12 % 10 = 2, which is "1.2".
    const QString length = QStringLiteral("%1.%2").arg(kept / 10).arg(kept % 10);
    // arg() replaces both places with the one value, because position and length are equal after a
    // recording from the start: "1.2/1.2 stopped (pen, black)" for 12 chunks.
    QTRY_COMPARE_WITH_TIMEOUT(p.main().findChild<MainStatusBar*>()->statusText(),
                              QStringLiteral("%1/%1 stopped (pen, black)").arg(length), 2000);
    QTest::qWait(300);
    QCOMPARE(p.shown(), QStringLiteral("Microphone lost"));
    // The transport has already stopped, yet the key still counts as the lecturer's answer and
    // clears the warning.
    p.key(Qt::Key_S);
    QTRY_COMPARE_WITH_TIMEOUT(p.shown(), QString(), 2000);

    p.key(Qt::Key_P);
    QCOMPARE(doc.transportState, mirvane::DOCSTATE_PLAY);
    // At least a second of sound is stored, so playback is still going when its stream breaks.
    backend.failStreams();
    QTRY_COMPARE_WITH_TIMEOUT(p.shown(), QStringLiteral("Speaker lost"), 2000);
    QCOMPARE(doc.transportState, mirvane::DOCSTATE_STOP);
    QVERIFY(p.main().findChild<MainStatusBar*>()->statusText().contains(QStringLiteral(" stopped ")));
    p.key(Qt::Key_R);
    // Only the old warning's disappearance is checked, not what the new recording shows in its
    // place.
    QTRY_VERIFY_WITH_TIMEOUT(p.shown() != QStringLiteral("Speaker lost"), 2000);
    p.key(Qt::Key_S);
    QVERIFY(p.prompts.messages.isEmpty());
}

QTEST_MAIN(StatusBarTest)
#include "statusbar_test.moc"
