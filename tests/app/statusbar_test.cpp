#include "app/lockindicators.h"
#include "app/mainstatusbar.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTest>

#include <array>
#include <ctime>
#include <memory>

using mirvane::MainStatusBar;

namespace {

const QString initialText = QStringLiteral("0.0/0.0 stopped (pen, black)");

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
    MainStatusBar* bar = new MainStatusBar(&window);
    QMenu* fileMenu = nullptr;
    QMenu* controlMenu = nullptr;
    QAction* newAction = nullptr;
    QAction* recordAction = nullptr;

    Frame()
    {
        window.setStatusBar(bar);
        window.setCentralWidget(new QWidget);
        window.resize(800, 600);
        fileMenu = window.menuBar()->addMenu(QStringLiteral("&File"));
        newAction = fileMenu->addAction(QStringLiteral("&New"));
        newAction->setStatusTip(QStringLiteral("Create a new document"));
        controlMenu = window.menuBar()->addMenu(QStringLiteral("&Control"));
        recordAction = controlMenu->addAction(QStringLiteral("&Record"));
        recordAction->setStatusTip(QStringLiteral("Start Recording"));
        for (QMenu* menu : {fileMenu, controlMenu}) {
            QObject::connect(menu, &QMenu::aboutToShow, bar, &MainStatusBar::menuAboutToShow);
            QObject::connect(menu, &QMenu::aboutToHide, bar, &MainStatusBar::menuClosed);
            QObject::connect(menu, &QMenu::hovered, bar, &MainStatusBar::menuSelection);
        }
    }

    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QLabel* pane(const char* name) const { return bar->findChild<QLabel*>(QString::fromLatin1(name)); }
    QLabel* statusPane() const { return pane("statusTextPane"); }
    std::array<QLabel*, 5> permanentPanes() const
    {
        return {pane("capsPane"), pane("numPane"), pane("scrollPane"), pane("datePane"), pane("timePane")};
    }

    void openMenu(QMenu* menu)
    {
        QMenuBar* menuBar = window.menuBar();
        QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(menu->menuAction()).center());
    }

    void settle()
    {
        QCoreApplication::processEvents();
        if (bar->layout())
            bar->layout()->activate();
    }
};

}  // namespace

class StatusBarTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheInitialStatusText();
    void panesStandInOrder();
    void setStatusTextShowsAtOnceAndCuts_data();
    void setStatusTextShowsAtOnceAndCuts();
    void statusTipCoversPaneZeroUntilCleared();
    void refreshEndsAPromptOutsideMenus();
    void menuOpenAndCloseLeavesPaneZeroAsBefore();
    void movingToAnotherMenuStaysWidened();
    void dateAndTimeFollowTheClockAndFitTheirText();
    void indicatorsFollowTheLockState();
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
    int left = f.statusPane()->geometry().right();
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
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("status line") << "12.3/45.6 stopped (thick pen, red)" << "12.3/45.6 stopped (thick pen, red)";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("1023 fits") << QString(1023, 'a') << QString(1023, 'a');
    QTest::newRow("1024 cut") << QString(1024, 'b') << QString(1023, 'b');
    QTest::newRow("far too long") << QString(5000, 'c') << QString(1023, 'c');
    QTest::newRow("no half surrogate") << QString(1022, 'd') + smile << QString(1022, 'd');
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
    QVERIFY(f.window.minimumSizeHint().width() < 800);
}

void StatusBarTest::statusTipCoversPaneZeroUntilCleared()
{
    Frame f;
    QVERIFY(f.show());
    // What hovering an action sends to the main window.
    f.recordAction->showStatusText(&f.window);
    QCOMPARE(f.bar->currentMessage(), QStringLiteral("Start Recording"));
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
    const int widthBefore = f.statusPane()->width();

    for (int round = 0; round < 2; ++round) {
        f.openMenu(f.fileMenu);
        QVERIFY(f.fileMenu->isVisible());
        QVERIFY(f.bar->widened());
        for (QLabel* pane : f.permanentPanes())
            QVERIFY2(!pane->isVisible(), qPrintable(pane->objectName()));

        f.fileMenu->setActiveAction(f.newAction);
        QCOMPARE(f.bar->currentMessage(), QStringLiteral("Create a new document"));
        QCOMPARE(f.bar->menuActive(), 1);
        // The clock does not take the prompt away while the menu is open.
        f.bar->refreshPanes();
        QCOMPARE(f.bar->currentMessage(), QStringLiteral("Create a new document"));

        QTest::keyClick(f.fileMenu, Qt::Key_Escape);
        QVERIFY(!f.fileMenu->isVisible());
        f.settle();
        QVERIFY(!f.bar->widened());
        QCOMPARE(f.bar->menuActive(), 0);
        for (QLabel* pane : f.permanentPanes())
            QVERIFY2(pane->isVisible(), qPrintable(pane->objectName()));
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
    QVERIFY(f.bar->widened());
    for (QLabel* pane : f.permanentPanes())
        QVERIFY(!pane->isVisible());
    f.controlMenu->setActiveAction(f.recordAction);
    QCOMPARE(f.bar->currentMessage(), QStringLiteral("Start Recording"));

    f.controlMenu->hide();
    QVERIFY(!f.controlMenu->isVisible());
    QVERIFY(!f.bar->widened());
    QVERIFY(f.bar->currentMessage().isEmpty());
    QCOMPARE(f.statusPane()->text(), initialText);
}

void StatusBarTest::dateAndTimeFollowTheClockAndFitTheirText()
{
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
    for (const QFont& font : {f->bar->font(), big}) {
        f->bar->setFont(font);
        f->bar->refreshPanes();
        f->settle();
        const QFontMetrics metrics(f->bar->font());
        for (QLabel* pane : {date, time}) {
            QVERIFY(pane->isEnabled());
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

    for (QLabel* pane : panes)
        pane->setEnabled(true);
    // A lock key anywhere in the program refreshes them before the next tick.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
    QCoreApplication::sendEvent(f.window.centralWidget(), &press);

    const mirvane::LockState state = mirvane::currentLockState();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QVERIFY(!state.known);
    QCOMPARE(panes[0]->isEnabled(), state.known && state.caps);
    QCOMPARE(panes[1]->isEnabled(), state.known && state.num);
    QCOMPARE(panes[2]->isEnabled(), state.known && state.scroll);
    // Unknown or off, the label keeps its text.
    QCOMPARE(panes[0]->text(), QStringLiteral("CAP"));
}

QTEST_MAIN(StatusBarTest)
#include "statusbar_test.moc"
