// Help, Keyboard Shortcuts on the screens lecturers use: a laptop's 1366 x 768
// and a 1920 x 1080 screen at twice the density (960 x 540 of Qt's pixels).
// The whole list shows at once, Tab reaches Close, and every menu shortcut is
// listed. Each run leaves a picture of the window in the temporary folder.

#include "app/commandtable.h"
#include "app/keymap.h"
#include "app/shortcutswindow.h"
#include "translationscope.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

#include <memory>
#include <optional>

using namespace mirvane;

class ShortcutsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void everyRowShowsAtOnceAndTabReachesClose_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QString();
        QTest::newRow("German") << QStringLiteral("de_DE");
    }

    void everyRowShowsAtOnceAndTabReachesClose()
    {
        QFETCH(QString, language);
        // The screen the test was started for (see CMakeLists.txt), not the platform's default.
        const QByteArray expected = qgetenv("MIRVANE_TEST_SCREEN");
        QScreen* screen = QGuiApplication::primaryScreen();
        const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
        QCOMPARE(QStringLiteral("%1x%2@%3").arg(pixels.width()).arg(pixels.height()).arg(screen->devicePixelRatio()),
                 QString::fromLatin1(expected));

        std::optional<test::TranslationScope> german;
        if (!language.isEmpty()) {
            german.emplace(QLocale(language));
            QVERIFY2(german->found(), "the German translation was not built");
        }
        QWidget main;
        main.resize(screen->availableGeometry().size());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        CShortcutsWindow* window = CShortcutsWindow::showFor(&main);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* table = window->findChild<QTableWidget*>(QStringLiteral("keyTable"));
        QVERIFY(table);

        const QString shot = QDir(QDir::tempPath())
                                 .filePath(QStringLiteral("mirvane-keyboard-shortcuts-%1-%2.png")
                                               .arg(QString::fromLatin1(expected),
                                                    language.isEmpty() ? QStringLiteral("en") : language));
        QVERIFY(window->grab().save(shot));
        qInfo("picture of the window: %s", qPrintable(shot));

        // On the screen, and not one row behind a scroll bar.
        QVERIFY2(screen->availableGeometry().contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("window %1x%2").arg(window->width()).arg(window->height())));
        QCOMPARE(table->verticalScrollBar()->maximum(), 0);
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        const QRect viewport = table->viewport()->rect();
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < 2; ++c) {
                const QRect cell = table->visualItemRect(table->item(r, c));
                QVERIFY2(viewport.contains(cell),
                         qPrintable(QStringLiteral("row %1 column %2 is cut off").arg(r).arg(c)));
            }
        // Each row as tall as its text needs in the columns' final widths:
        // measured again now, no row changes.
        QList<int> heights;
        for (int r = 0; r < table->rowCount(); ++r)
            heights << table->rowHeight(r);
        table->resizeRowsToContents();
        for (int r = 0; r < table->rowCount(); ++r)
            QVERIFY2(table->rowHeight(r) == heights[r],
                     qPrintable(QStringLiteral("row %1 is %2 pixels high for %3")
                                    .arg(r)
                                    .arg(heights[r])
                                    .arg(table->rowHeight(r))));

        // Tab goes from the list to Close, not from cell to cell.
        QPushButton* close = window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
        QVERIFY(close);
        table->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), table);
        bool reached = false;
        for (int i = 0; i < 4 && !reached; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached = QApplication::focusWidget() == close;
        }
        QVERIFY2(reached, "Tab never reached Close");
        delete window;
    }

    void everyMenuShortcutIsListed()
    {
        const std::vector<KeyMapRow> rows = keyMap(KeyMapLanguage::English);
        QStringList keys;
        for (const KeyMapRow& row : rows)
            keys += row.keys.split(QStringLiteral(", "));
        for (const CommandInfo& c : allCommands())
            if (*c.shortcut)
                QVERIFY2(keys.contains(QString::fromLatin1(c.shortcut)), c.shortcut);
        for (const char* k : {"R", "S", "P", "F", "FF", "B", "BB", "Z", "K", "1 to 9", "F1 to F7", "Escape"})
            QVERIFY2(keys.contains(QString::fromLatin1(k)), k);
    }
};

QTEST_MAIN(ShortcutsWindowTest)
#include "shortcutswindow_test.moc"
