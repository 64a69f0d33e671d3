/*
 * Checks the start-up splash through the static calls of CSplashWnd: when it appears, how it looks
 * and what makes it go. The enabled switch and the current splash are shared by the whole process,
 * so init() turns the switch on and cleanup() removes any splash still there and turns it off. The
 * input tests put the splash over a Desktop and check that the press which hides it has no other
 * effect, while the same kind of input works again afterwards.
 */
#include "app/splash.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace mirvane;

// The mouse rows carry the button as a typed column, and addColumn() and QFETCH() need a metatype
// for it.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// Counts the mouse presses that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    // The base class is not called, so the press stays accepted and does not travel on to the
    // parent.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// What the program has on screen once the splash has gone: a text field, a
// place to click and a menu accelerator.
struct Desktop {
    // Declared first, so it is built before the action that takes it as parent and destroyed after
    // the plain pointers below. The layout reparents the field and the area to it, so it deletes
    // all three.
    QWidget window;
    QLineEdit* edit = new QLineEdit;
    PressCounter* area = new PressCounter;
    QAction* newAction = new QAction(&window);
    int newTriggered = 0;

    Desktop()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        area->setMinimumSize(100, 100);
        layout->addWidget(area);
        // Whichever window is active, the splash being one.
        newAction->setShortcutContext(Qt::ApplicationShortcut);
        newAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
        // A shortcut is live only once its action belongs to a widget.
        window.addAction(newAction);
        QObject::connect(newAction, &QAction::triggered, [this] { ++newTriggered; });
        window.show();
        edit->setFocus();
    }
};

}  // namespace

class SplashTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(!CSplashWnd::isShown());
        CSplashWnd::enableSplashScreen(true);
    }

    void cleanup()
    {
        if (CSplashWnd* splash = CSplashWnd::splashWindow())
            splash->hideSplashScreen();
        // No event loop is running here to carry out a deferred deletion, so it is sent by hand
        // and the next init() finds no splash.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CSplashWnd::enableSplashScreen(false);
    }

    void disabledShowsNothing()
    {
        CSplashWnd::enableSplashScreen(false);
        QMainWindow main;
        CSplashWnd::showSplashScreen(&main);
        QVERIFY(!CSplashWnd::isShown());
    }

    void aPictureThatDoesNotLoadShowsNothing()
    {
        QMainWindow main;
        // Has to be set before the call. The test also fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no-such-picture"));
        CSplashWnd::showSplashScreen(&main, QStringLiteral(":/no-such-picture.svg"));
        QVERIFY(!CSplashWnd::isShown());
    }

    void showsThePictureCentredOnTheScreen()
    {
        QMainWindow main;  // not yet visible, as at start-up
        CSplashWnd::showSplashScreen(&main);
        CSplashWnd* splash = CSplashWnd::splashWindow();
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QVERIFY(splash->isWindow());
        QCOMPARE(splash->size(), QSize(500, 335));
        QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(splash->windowType(), Qt::SplashScreen);
        QCOMPARE(splash->cursor().shape(), Qt::ArrowCursor);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::center() rounds down, so the comparison is exact to the pixel. In an area of
        // 1920x1080 at the origin the centre is (959, 539), which a 500x335 window meets with its
        // corner at (710, 372).
        QCOMPARE(splash->geometry().center(), area.center());

        // The picture is painted, not left blank.
        const QImage shot = splash->grab().toImage();
        QVERIFY(shot.pixel(20, 20) != shot.pixel(100, 100));
    }

    void showsOnceUntilHidden()
    {
        QMainWindow main;
        CSplashWnd::showSplashScreen(&main);
        QPointer<CSplashWnd> first = CSplashWnd::splashWindow();
        CSplashWnd::showSplashScreen(&main);
        QCOMPARE(CSplashWnd::splashWindow(), first.data());

        first->hideSplashScreen();
        QVERIFY(!CSplashWnd::isShown());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // isShown() is already false while the object waits for deletion; the QPointer clears only
        // once the posted deletion has run.
        QVERIFY(first.isNull());

        CSplashWnd::showSplashScreen(&main);
        QVERIFY(CSplashWnd::isShown());
    }

    void goesAfterItsTime()
    {
        QMainWindow main;
        CSplashWnd::showSplashScreen(&main);
        QPointer<CSplashWnd> splash = CSplashWnd::splashWindow();
        QVERIFY(splash);
        // The retry loop processes events, so timers and deferred deletions go on. Ten seconds is
        // the limit, not the expected time.
        QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 10000);
        QVERIFY(!CSplashWnd::isShown());
    }

    void goesWithTheMainWindow()
    {
        auto main = std::make_unique<QMainWindow>();
        CSplashWnd::showSplashScreen(main.get());
        QVERIFY(CSplashWnd::isShown());
        main.reset();
        // Checked with no events in between: the splash has to go during the window's destruction.
        QVERIFY(!CSplashWnd::isShown());
        // No filter is left behind on the application.
        Desktop desktop;
        QTest::keyClick(desktop.edit, Qt::Key_A);
        QCOMPARE(desktop.edit->text(), QStringLiteral("a"));
    }

    // Each row is one press as the window system delivers it, with the
    // modifiers already held.
    void aKeyPressHidesItAndDoesNothingElse_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The text travels with the key event: a control character for Ctrl+N and Escape, nothing
        // for Control alone and F1.
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << "a";
        QTest::newRow("capital") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A";
        QTest::newRow("accelerator") << int(Qt::Key_N) << int(Qt::ControlModifier) << "\x0e";
        QTest::newRow("alt") << int(Qt::Key_F) << int(Qt::AltModifier) << "f";
        QTest::newRow("control alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "";
        QTest::newRow("function key") << int(Qt::Key_F1) << int(Qt::NoModifier) << "";
        QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "\x1b";
    }

    void aKeyPressHidesItAndDoesNothingElse()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        Desktop desktop;
        CSplashWnd::showSplashScreen(&desktop.window);
        QVERIFY(CSplashWnd::isShown());

        QTest::simulateEvent(desktop.edit, true, key, Qt::KeyboardModifiers(modifiers), text, false);
        QVERIFY(!CSplashWnd::isShown());
        // The release comes after the splash has gone and has to stay without effect as well.
        QTest::simulateEvent(desktop.edit, false, key, Qt::KeyboardModifiers(modifiers), text, false);
        QCOMPARE(desktop.edit->text(), QString());
        QCOMPARE(desktop.newTriggered, 0);

        // Once it has gone, the same press does its work.
        QTest::keyClick(desktop.edit, Qt::Key_B);
        QCOMPARE(desktop.edit->text(), QStringLiteral("b"));
        QTest::sendKeyEvent(QTest::Click, desktop.edit, Qt::Key_N, QString(), Qt::ControlModifier);
        // Exactly one: the press that hid the splash must not count late.
        QCOMPARE(desktop.newTriggered, 1);
    }

    void aMousePressHidesItAndDoesNothingElse_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("onSplash");
        QTest::newRow("left") << Qt::LeftButton << false;
        QTest::newRow("right") << Qt::RightButton << false;
        QTest::newRow("middle") << Qt::MiddleButton << false;
        QTest::newRow("left on the splash") << Qt::LeftButton << true;
    }

    void aMousePressHidesItAndDoesNothingElse()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, onSplash);
        Desktop desktop;
        CSplashWnd::showSplashScreen(&desktop.window);
        QPointer<CSplashWnd> splash = CSplashWnd::splashWindow();
        QVERIFY(splash);

        if (onSplash)
            QTest::mouseClick(splash, button);
        else
            QTest::mouseClick(desktop.area, button);
        QVERIFY(!CSplashWnd::isShown());
        QCOMPARE(desktop.area->presses, 0);

        QTest::mouseClick(desktop.area, button);
        QCOMPARE(desktop.area->presses, 1);
    }

    void otherInputPasses()
    {
        Desktop desktop;
        CSplashWnd::showSplashScreen(&desktop.window);
        // Neither of these is a press. The release comes without one, as when a key was held
        // before the splash appeared.
        QTest::mouseMove(desktop.area, QPoint(10, 10));
        QTest::keyRelease(desktop.edit, Qt::Key_A);
        QVERIFY(CSplashWnd::isShown());
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(SplashTest)
#include "splash_test.moc"
