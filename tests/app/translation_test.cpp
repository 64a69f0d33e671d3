// The program in German: every text a lecturer sees in the menus, the
// toolbar, the status bar, the board window, the dialogs and the file
// dialogs' captions and filters went through the translation. A text that
// reads the same in English and German never did, unless it is one of the
// few words both languages share. Also: the menus' items that open a dialog
// say so with "...", their key hints are keys that exist, and a screen
// reader has a name for every button and pane.

#include "app/aboutdlg.h"
#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/circleinfodlg.h"
#include "app/commandtable.h"
#include "app/documentmanager.h"
#include "app/gridinfodlg.h"
#include "app/linesegmentdlg.h"
#include "app/mainfrm.h"
#include "app/mainstatusbar.h"
#include "app/positionbar.h"
#include "app/scribble.h"
#include "app/shortcutswindow.h"
#include "scriptedprompts.h"
#include "translationscope.h"
#include "view/commandids.h"
#include "view/scribbleview.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace mirvane;
using mirvane::test::ScriptedPrompts;

namespace {

// The commands whose item opens a dialog or a file dialog.
const int OPENS_A_DIALOG[] = {ID_FILE_OPEN,       ID_FILE_SAVE_AS,     CMD_IMPORT_IMAGE,
                              CMD_IMPORT_SLIDES,  CMD_EXPORT_SWF,      CMD_EXPORT_VIDEO,
                              CMD_EXPORT_WEB_PAGE, CMD_EXPORT_FINAL_BOARD_IMAGE, CMD_EXPORT_ALL_BOARD_IMAGES,
                              CMD_LINE_SEGMENT,   CMD_CIRCLE,          CMD_GRID,
                              ID_APP_ABOUT};

// Where a text is, and the text.
using Texts = QList<QPair<QString, QString>>;

// Empty texts are dropped here, so a list's size counts just what can be seen or read out.
// everyVisibleTextPassedTheTranslation compares those sizes, and a text that is empty in one
// language alone shows up as a difference.
void add(Texts& texts, const QString& where, const QString& text)
{
    if (!text.isEmpty())
        texts.append({where, text});
}

// Everything a widget tree shows or tells a screen reader.
void collect(Texts& texts, QWidget* root)
{
    // findChildren gives the descendants at any depth but not the root itself, whose own title and
    // tooltip would be missed without the prepend.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QString where = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        // For a widget inside another the window title is not shown, so it counts for top-level
        // windows. Toolbars are the exception further down, whose title is read even while they
        // are docked.
        if (w->isWindow())
            add(texts, where + QStringLiteral(" title"), w->windowTitle());
        add(texts, where + QStringLiteral(" tooltip"), w->toolTip());
        add(texts, where + QStringLiteral(" status tip"), w->statusTip());
        add(texts, where + QStringLiteral(" accessible name"), w->accessibleName());
        add(texts, where + QStringLiteral(" accessible description"), w->accessibleDescription());
        // The casts are separate tests, not a chain: each class has its own property for its
        // words, and a widget that fits none adds only the general texts above.
        if (auto* label = qobject_cast<QLabel*>(w))
            add(texts, where, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(texts, where, button->text());
        if (auto* box = qobject_cast<QGroupBox*>(w))
            add(texts, where, box->title());
        if (auto* menu = qobject_cast<QMenu*>(w))
            add(texts, where, menu->title());
        if (auto* toolbar = qobject_cast<QToolBar*>(w))
            add(texts, where, toolbar->windowTitle());
        if (auto* table = qobject_cast<QTableWidget*>(w)) {
            // horizontalHeaderItem is null for a column that was given no header item; such a
            // column is passed over.
            for (int c = 0; c < table->columnCount(); ++c)
                if (table->horizontalHeaderItem(c))
                    add(texts, where + QStringLiteral(" header"), table->horizontalHeaderItem(c)->text());
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    add(texts, where + QStringLiteral(" cell"), table->item(r, c)->text());
        }
    }
    // Actions are QObjects but not widgets, so the loop above never meets them. toolTip() falls
    // back to the action's own text when none was set, so one untranslated text can be reported
    // under two places.
    for (QAction* a : root->findChildren<QAction*>()) {
        const QString where = QStringLiteral("action ") + a->objectName();
        add(texts, where, a->text());
        add(texts, where + QStringLiteral(" tooltip"), a->toolTip());
        add(texts, where + QStringLiteral(" status tip"), a->statusTip());
    }
}

// Shared by English and German, or no words at all.
bool sameInBothLanguages(const QString& text, bool qtTranslated)
{
    static const QSet<QString> words{QStringLiteral("OK"),     QStringLiteral("Mirvane"), QStringLiteral("Cyan"),
                                     QStringLiteral("NUM"),    QStringLiteral("Radius"),  QStringLiteral("R, S, P"),
                                     QStringLiteral("F, FF, B, BB"), QStringLiteral("Z, K")};
    // The anchors make the pattern cover the whole text, so a sentence that merely contains
    // "Mirvane" is not excused. A recent file such as "&1 talk.lec" passes by its number and
    // ending, and "0.0/0.0" by the last branch, which takes texts without any Latin letter.
    static const QRegularExpression shared(QStringLiteral(
        "^(Mirvane( - Lecture\\d+)?|Mirvane Version [0-9.]+|Lecture\\d+|&?\\d+ .*\\.lec|[^A-Za-z]*)$"));
    // A menu item's words without its mnemonic and key hint.
    const QString plain = QString(text).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    // The word list is compared with the stripped text, so "&Radius" followed by a tab and a hint
    // still counts as "Radius". The pattern gets the text as it is, since it allows for the "&"
    // itself.
    if (words.contains(plain) || shared.match(text).hasMatch())
        return true;
    // Without Qt's own German the window menu's and standard buttons' words stay English.
    static const QSet<QString> qtWords{QStringLiteral("&Restore"), QStringLiteral("&Move"), QStringLiteral("&Size"),
                                       QStringLiteral("Mi&nimize"), QStringLiteral("Ma&ximize"),
                                       QStringLiteral("Stay on &Top"), QStringLiteral("&Close"),
                                       QStringLiteral("Close"), QStringLiteral("Cancel"),
                                       QStringLiteral("Restore"), QStringLiteral("Minimize"),
                                       QStringLiteral("Maximize")};
    // These words are excused only while Qt's German is absent. With it loaded, an English
    // "Cancel" is reported like any other untranslated text. They are matched with their "&", so a
    // different mnemonic is not excused.
    return !qtTranslated && qtWords.contains(text);
}

// The board's key codes a menu's hint names: "FF" is F twice, "<" the comma.
std::vector<int> hintKeys(const QString& hint)
{
    // Only F1 to F10 are function keys here. "F" and "FF" have no digit, fail the pattern and are
    // read letter by letter below.
    static const QRegularExpression function(QStringLiteral("^F([1-9]|10)$"));
    // Counts up from KEY_F1, so the codes of F1 to F10 must be consecutive: "F3" gives KEY_F1 + 2.
    if (const QRegularExpressionMatch m = function.match(hint); m.hasMatch())
        return {KEY_F1 + m.captured(1).toInt() - 1};
    std::vector<int> keys;
    // One code for each character, in the order typed, since the caller compares whole sequences.
    // Letters are put in upper case, so "z" and "Z" give the same code.
    for (const QChar c : hint) {
        if (c == QLatin1Char('<'))
            keys.push_back(KEY_TO_BEGINNING);
        else if (c == QLatin1Char('>'))
            keys.push_back(KEY_TO_END);
        else
            keys.push_back(c.toUpper().unicode());
    }
    return keys;
}

}  // namespace

// Qt Test runs initTestCase first and then the slots in the order they are declared. Each test
// starts a program of its own and stops it again, but the settings under dir_ last for the whole
// run, so what one test changes there the next one finds.
class TranslationTest : public QObject {
    Q_OBJECT

private:
    // Declared before app_, because members are destroyed in reverse order: the program goes
    // first, while the prompts it may still ask are there. stop() keeps the same order.
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<CScribbleApp> app_;
    QTemporaryDir dir_;

    // Valid only between start() and stop(); outside them app_ is null.
    CMainFrame& main() { return *app_->mainFrame(); }

    // A failed QVERIFY returns from this helper only, not from the test that called it. A caller
    // that must not go on without a window has to ask QTest::currentTestFailed(), as walk() does.
    void start()
    {
        // The prompts come before the program, so that a question asked during start-up already
        // meets the scripted answers.
        prompts_ = std::make_unique<ScriptedPrompts>();
        app_ = std::make_unique<CScribbleApp>();
        QVERIFY(app_->initInstance({QStringLiteral("--no-splash")}));
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
    }
    void stop()
    {
        // The commands a test ran may have changed the lecture. Discard answers the question about
        // saving, so closing neither waits nor writes a file.
        prompts_->saveChanges = Prompts::SaveAnswer::Discard;
        app_.reset();
        prompts_.reset();
    }

    // Every text of the program that the walk reaches, with where it was.
    Texts walk()
    {
        Texts texts;
        start();
        // start() may have returned early without a main window, and everything below needs one.
        if (QTest::currentTestFailed())
            return texts;
        collect(texts, &main());
        // Read from the bar itself, which lists its actions whoever their parent is; collect()
        // finds only those below the main window in the object tree.
        for (QAction* a : main().menuBar()->actions())
            add(texts, QStringLiteral("menu bar"), a->text());
        // Taken before any command, so it shows the tool and colour the program starts with. Black
        // is not among the colours chosen below and is seen here.
        add(texts, QStringLiteral("status line"), main().statusText());
        // The status line's words for every tool and colour.
        BoardWidget* board = main().activeBoard();
        // The tools come first and end with CMD_PEN, so the colours after it are chosen with that
        // tool selected.
        for (int id : {CMD_THICK_PEN, CMD_ERASE_RECTANGLE, CMD_POINTER, CMD_PEN, CMD_COLOR_RED, CMD_COLOR_GREEN,
                       CMD_COLOR_BLUE, CMD_COLOR_GREY, CMD_COLOR_BROWN, CMD_COLOR_PURPLE, CMD_COLOR_YELLOW}) {
            main().onCommand(id);
            // Refreshed by hand, so that the text read next belongs to this command and not to an
            // earlier one.
            board->view().updateStatus();
            add(texts, QStringLiteral("status line after %1").arg(id), main().statusText());
        }
        // The file dialogs, cancelled: their captions and filters.
        main().onCommand(CMD_IMPORT_IMAGE);
        main().onCommand(CMD_IMPORT_SLIDES);
        main().onCommand(ID_FILE_SAVE_AS);
        main().onCommand(CMD_EXPORT_SWF);
        main().onCommand(CMD_EXPORT_VIDEO);
        main().onCommand(CMD_EXPORT_WEB_PAGE);
        main().onCommand(CMD_EXPORT_FINAL_BOARD_IMAGE);
        main().onCommand(CMD_EXPORT_ALL_BOARD_IMAGES);
        // The prompts have recorded what each command above asked with. The lists are joined in a
        // fixed order, and they must be read before stop() destroys the prompts.
        for (const QString& t : prompts_->openCaptions + prompts_->openFilters + prompts_->saveCaptions +
                                    prompts_->saveFilters + prompts_->folderCaptions)
            add(texts, QStringLiteral("file dialog"), t);
        // The dialogs, and the refusal of a number out of range.
        {
            CLineSegmentDlg line;
            collect(texts, &line);
            CCircleInfoDlg circle;
            collect(texts, &circle);
            CGridInfoDlg grid;
            collect(texts, &grid);
            // The dialogs are otherwise only constructed, which is enough to give them their
            // texts. This one is shown and accepted with 0 cells, so that its refusal lands in
            // prompts_->messages, read after the block.
            grid.show();
            // The field is found by its object name; renaming it in the dialog breaks this line.
            grid.findChild<QLineEdit*>(QStringLiteral("horizontalCellsEdit"))->setText(QStringLiteral("0"));
            grid.accept();
            CAboutDlg about;
            collect(texts, &about);
        }
        for (const QString& t : prompts_->messages)
            add(texts, QStringLiteral("message"), t);
        // The window is looked up among the main window's children, so showFor has to make it one.
        CShortcutsWindow::showFor(&main());
        collect(texts, main().findChild<CShortcutsWindow*>());
        // The list holds copies of the strings, so it outlives the widgets they came from.
        stop();
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Settings and journals of the test's own, and one recent lecture in the File menu.
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
        QSettings settings(QStringLiteral("Mirvane"), QStringLiteral("Mirvane"));
        // talk.lec is never created. The entry alone puts it in the menu, and the last test needs
        // the file to be absent. The value is written out at the latest when the settings object
        // is destroyed, before the first program reads it.
        settings.setValue(QStringLiteral("Recent File List/File1"), dir_.filePath(QStringLiteral("talk.lec")));
    }

    void everyVisibleTextPassedTheTranslation()
    {
        const Texts english = walk();
        // Two empty lists would pass every comparison below except the spot checks, so an empty
        // walk is refused at once.
        QVERIFY(!english.isEmpty());
        QSet<QString> englishTexts;
        for (const auto& [where, text] : english)
            englishTexts.insert(text);

        Texts german;
        bool qtTranslated = false;
        {
            // The whole German program lives and ends within this scope, as walk() stops it before
            // returning. qtFound() is copied out because it is needed after the scope is gone.
            test::TranslationScope scope(QLocale(QLocale::German, QLocale::Germany));
            QVERIFY2(scope.found(), "the German translation was not built");
            qtTranslated = scope.qtFound();
            german = walk();
        }
        // Both walks take the same steps and must meet equally many texts. A translation that came
        // out empty was dropped by add() and is noticed here, since the loop below could not see
        // it.
        QCOMPARE(german.size(), english.size());
        QStringList untranslated;
        // Compared by text alone, not by place: a German text counts as untranslated if it equals
        // any English text, wherever that one stood.
        for (const auto& [where, text] : german)
            if (englishTexts.contains(text) && !sameInBothLanguages(text, qtTranslated))
                untranslated << where + QStringLiteral(": ") + text;
        // The same text at widgets of the same class and name is reported once, and all findings
        // are joined, so one run names everything still to be translated.
        untranslated.removeDuplicates();
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
        // Spot checks that the walk saw German and kept the numbers.
        QStringList shown;
        for (const auto& [where, text] : german)
            shown << text;
        // The comparison above shows only that texts differ from the English ones; these pin a few
        // exactly. The status line is the one read right after the start.
        QVERIFY(shown.contains(QStringLiteral("&Tafel")));
        QVERIFY(shown.contains(QStringLiteral("&Datei")));
        QVERIFY(shown.contains(QStringLiteral("0.0/0.0 angehalten (Stift, schwarz)")));
        QVERIFY(shown.contains(QStringLiteral("Über Mirvane")));
    }

    void menusSayWhichItemsOpenADialogAndHintOnlyRealKeys()
    {
        start();
        QList<QAction*> items;
        // An id in the layout without an action gives null and is skipped. The check after the
        // loop keeps a menu without any actions from passing untested.
        for (const MenuLayout& m : lectureMenu())
            for (int id : m.items)
                if (QAction* a = main().action(id))
                    items << a;
        QVERIFY(!items.isEmpty());
        for (QAction* a : items) {
            const int id = a->data().toInt();
            // The text is split at the tab: "Name...", a tab and "F5" give the words "Name..." and
            // the hint "F5". Without a tab the hint is empty.
            const QString words = a->text().section(QLatin1Char('\t'), 0, 0);
            const QString hint = a->text().section(QLatin1Char('\t'), 1);
            const bool opens =
                std::find(std::begin(OPENS_A_DIALOG), std::end(OPENS_A_DIALOG), id) != std::end(OPENS_A_DIALOG);
            // Checked both ways: a listed command without "..." fails, and so does an unlisted one
            // with it. A new command that opens a dialog therefore belongs in OPENS_A_DIALOG.
            QVERIFY2(words.endsWith(QStringLiteral("...")) == opens, qPrintable(a->text()));
            if (hint.isEmpty())
                continue;
            // A hint is the item's own shortcut or keys the board window turns into this command.
            if (!a->shortcut().isEmpty()) {
                // PortableText spells keys the same in every locale, such as "Ctrl+S", so the
                // result does not depend on the machine's language.
                QCOMPARE(hint, a->shortcut().toString(QKeySequence::PortableText));
                continue;
            }
            // The order counts as well as the keys: a hint "FF" needs a command whose keys are F
            // and F again, not a single F.
            QVERIFY2(hintKeys(hint) == CScribbleView::keysOf(id),
                     qPrintable(QStringLiteral("no such key on the board: %1").arg(a->text())));
        }
        // The menus show the toolbar's pictures.
        for (QAction* a : main().toolBar().actions())
            if (!a->isSeparator())
                QVERIFY2(a->isIconVisibleInMenu() && !a->icon().isNull(), qPrintable(a->text()));
        stop();
    }

    void aScreenReaderHasANameForEveryButtonAndPane()
    {
        start();
        for (QAction* a : main().toolBar().actions()) {
            if (a->isSeparator())
                continue;
            QWidget* button = main().toolBar().widgetForAction(a);
            QVERIFY(button);
            // Taken from the action, so the tooltip and status tip are the single source of what
            // is read out. The emptiness check below is needed because two empty texts would be
            // equal too.
            QCOMPARE(button->accessibleName(), a->toolTip());
            QCOMPARE(button->accessibleDescription(), a->statusTip());
            QVERIFY2(!button->accessibleDescription().isEmpty(), qPrintable(a->toolTip()));
        }
        QCOMPARE(main().positionBar().accessibleName(), QStringLiteral("Play head"));
        QVERIFY(main().positionBar().accessibleDescription().startsWith(QStringLiteral("0:00:00.0 / 0:00:00.0")));
        // The name has to say which pane it is, so it may not just repeat what the pane shows at
        // the moment. The null test comes first, so a missing pane fails by its name.
        for (const char* pane : {"statusTextPane", "capsPane", "numPane", "scrollPane", "datePane", "timePane"}) {
            auto* label = main().mainStatusBar().findChild<QLabel*>(QString::fromLatin1(pane));
            QVERIFY2(label && !label->accessibleName().isEmpty() && label->accessibleName() != label->text(), pane);
        }
        auto* status = main().mainStatusBar().findChild<QLabel*>(QStringLiteral("statusTextPane"));
        QCOMPARE(status->accessibleName(), QStringLiteral("Status line"));
        // The name stays fixed while the description carries the current text.
        QCOMPARE(status->accessibleDescription(), main().statusText());
        BoardWidget* board = main().activeBoard();
        QCOMPARE(board->accessibleName(), QStringLiteral("Lecture1 / Board 1"));
        QCOMPARE(board->frame().accessibleName(), QStringLiteral("Lecture1 / Board 1"));
        QVERIFY(board->accessibleDescription().startsWith(QStringLiteral("Drawing board")));
        stop();
    }

    // Last: it takes the lecture that is gone off the recent list.
    void whatFailedAndWhatGotDoneIsSaidInGerman()
    {
        // Made before start() and destroyed after stop(), so the program's widgets are gone before
        // the translators are removed.
        test::TranslationScope scope(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(scope.found());
        start();
        DocumentManager& docs = main().documents();
        QVERIFY(!docs.openRecent(dir_.filePath(QStringLiteral("talk.lec"))));
        const QString notes = dir_.filePath(QStringLiteral("notes.lec"));
        {
            // The ending is a lecture's but the content is not, so the refusal comes from reading
            // the file. The block closes it, which puts the text on disk before openDocument
            // looks.
            QFile file(notes);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Questions for next week\n");
        }
        QVERIFY(!docs.openDocument(notes));
        // A picture inside what is a file, not a folder.
        prompts_->saveAnswer = notes + QStringLiteral("/board.png");
        // notes.lec is a plain file, so no path below it can be created, whatever rights the test
        // runs with. That makes the failure dependable.
        main().onCommand(CMD_EXPORT_FINAL_BOARD_IMAGE);
        // One error for each failure so far: the recent file, the text file and the picture. The
        // checks below rely on that order.
        QCOMPARE(prompts_->errors.size(), 3);
        const QStringList said{
            QStringLiteral("Mirvane|talk.lec konnte nicht geöffnet werden: die Datei gibt es nicht mehr, daher wurde sie "
                           "aus den zuletzt geöffneten Dateien genommen."),
            QStringLiteral("Mirvane|notes.lec konnte nicht geöffnet werden: keine Vorlesung von Mirvane."),
        };
        QCOMPARE(prompts_->errors.mid(0, 2), said);
        // The system's reason is in the system's words.
        QVERIFY2(prompts_->errors[2].startsWith(QStringLiteral("Mirvane|board.png konnte nicht geschrieben werden: ")),
                 qPrintable(prompts_->errors[2]));

        prompts_->saveAnswer = dir_.filePath(QStringLiteral("board.png"));
        // The same command with a path that can be written, so the status line now tells of
        // success.
        main().onCommand(CMD_EXPORT_FINAL_BOARD_IMAGE);
        QCOMPARE(main().statusText(), QStringLiteral("board.png exportiert."));
        prompts_->saveAnswer = dir_.filePath(QStringLiteral("vortrag.lec"));
        main().onCommand(ID_FILE_SAVE_AS);
        QCOMPARE(main().statusText(), QStringLiteral("vortrag.lec gespeichert."));
        // Still the three from above: neither success added an error.
        QCOMPARE(prompts_->errors.size(), 3);
        stop();
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
