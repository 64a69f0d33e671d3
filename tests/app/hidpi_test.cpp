// The board window on a screen of twice the density (QT_SCALE_FACTOR=2): its
// back buffer holds the screen's pixels, so strokes are as sharp as the text.

#include "tests/app/scriptedprompts.h"

#include "app/boardwidget.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/scribble.h"
#include "view/displaystate.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace mirvane;

class HiDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
    }

    void theBoardHasTwiceThePixelsEachWayAndItsStrokesAreSmooth()
    {
        test::ScriptedPrompts prompts;
        display::reset();
        CScribbleApp app;
        QVERIFY(app.initInstance({QStringLiteral("--no-splash")}));
        QVERIFY(QTest::qWaitForWindowExposed(app.mainFrame()));
        BoardWidget* board = app.mainFrame()->activeBoard();
        QVERIFY(board);
        QCOMPARE(board->devicePixelRatioF(), 2.0);
        QTRY_COMPARE(board->backBuffer().size(), board->size() * 2);
        QCOMPARE(board->backBuffer().devicePixelRatio(), 2.0);

        // A slanted stroke, as the mouse draws it.
        QTest::mousePress(board, Qt::LeftButton, {}, QPoint(60, 60));
        QTest::mouseMove(board, QPoint(200, 110));
        QTest::mouseRelease(board, Qt::LeftButton, {}, QPoint(200, 110));
        const QImage& pixels = board->backBuffer();
        int inked = 0;
        int between = 0;  // neither white nor black: the smoothed edge
        for (int y = 100; y < 240; ++y)
            for (int x = 100; x < 420; ++x) {
                const QRgb p = pixels.pixel(x, y) & 0xffffff;
                inked += p != 0xffffff ? 1 : 0;
                between += p != 0xffffff && p != 0x000000 ? 1 : 0;
            }
        QVERIFY(inked > 0);
        QVERIFY(between > 0);
        // The stroke's middle, window pixel (130, 85), is device pixel (260, 170) and beside.
        QCOMPARE(pixels.pixel(261, 171) & 0xffffff, 0x000000u);
        for (auto* d : app.mainFrame()->documents().documents())
            d->setModified(false);
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(HiDpiTest)
#include "hidpi_test.moc"
