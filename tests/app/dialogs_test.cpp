// The tool property dialogs and the About box, driven through their real
// widgets: typing, clicks, Return and Escape.

#include "app/aboutdlg.h"
#include "app/circleinfodlg.h"
#include "app/dataexchange.h"
#include "app/prompts.h"
#include "app/gridinfodlg.h"
#include "app/linesegmentdlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace mirvane {

namespace {

// Expected for text that does not read as a whole number at all. A number outside the range gets
// the text from between() instead, even one too large for an int.
const QString INTEGER = QStringLiteral("Please enter an integer.");

// The refusal for a number out of range, with both bounds included: between(1, 20) expects 1 and
// 20 themselves to be accepted.
QString between(int min, int max)
{
    return QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max);
}

// Finds a widget by object name and type. A missing name or a wrong type ends the whole run
// through qFatal, so callers may use the result without a null check.
template <typename T = QWidget>
T* child(QWidget& dlg, const QString& name)
{
    T* w = dlg.findChild<T*>(name);
    if (!w)
        qFatal("no child %s", qPrintable(name));
    return w;
}

// Replaces the box's text the way the user does.
void retype(QDialog& dlg, const QString& name, const QString& text)
{
    auto* edit = child<QLineEdit>(dlg, name);
    edit->setFocus();
    edit->selectAll();
    // Deletes the selection by a key of its own, because an empty text sends no keys below and
    // would otherwise leave the old value standing.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// A radio button takes clicks on its circle and its text only, which need
// not be the middle of the widget.
void click(QDialog& dlg, const QString& name)
{
    auto* button = child<QRadioButton>(dlg, name);
    QStyleOptionButton option;
    // The style works out the clickable area from the widget's size and state and from the label.
    // initFrom() supplies only the former, so the text is set separately.
    option.initFrom(button);
    option.text = button->text();
    const QRect hit = button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, hit.center());
}

// Relies on the dialog having a QDialogButtonBox with an OK button, as the three property dialogs
// do. The About box has a button named okButton instead and is not reached through here.
QPushButton* okButton(QDialog& dlg)
{
    return dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

void clickOk(QDialog& dlg)
{
    QTest::mouseClick(okButton(dlg), Qt::LeftButton);
}

// Sent to the dialog itself, whichever child has the focus. QDialog answers Escape with reject().
void escape(QDialog& dlg)
{
    QTest::keyClick(&dlg, Qt::Key_Escape);
}

// The index of the checked button among names, -1 for none.
int checkedIndex(QDialog& dlg, const QStringList& names)
{
    // The name lists follow the order of the field values, so the index found here can be compared
    // directly with a field such as alignment or width.
    int index = -1;
    for (int i = 0; i < names.size(); ++i) {
        if (child<QRadioButton>(dlg, names[i])->isChecked()) {
            if (index != -1)
                return -2;  // two at once: the group is not exclusive
            index = i;
        }
    }
    return index;
}

// Runs body on the modal dialog that exec() is about to show, then closes
// it with Cancel if body left it open, so exec() always returns.
void whenShown(std::function<void(QDialog&)> body, bool* ran)
{
    *ran = false;
    // The zero timer fires once exec() runs its event loop, so it has to be armed before the
    // blocking call. The body is copied into the lambda because whenShown() returns first, while
    // ran must point to something that outlives exec().
    QTimer::singleShot(0, qApp, [body, ran] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        *ran = true;
        // A failed check inside body leaves only body, so control comes back here and the dialog
        // is still closed. If no dialog was modal, ran stays false and the caller's check on it
        // reports that.
        body(*dlg);
        if (dlg->isVisible())
            dlg->reject();
    });
}

// What Tab visits from first on, once round.
QStringList tabChain(QWidget* first)
{
    QStringList names;
    QWidget* w = first;
    do {
        // The focus chain also holds the window itself, labels and other widgets Tab passes over,
        // and these are left out.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->isWindow()) {
            // The standard buttons have no object name, so their text stands in, without the
            // mnemonic sign: "&Cancel" is listed as "Cancel".
            QString name = w->objectName();
            if (name.isEmpty())
                if (auto* b = qobject_cast<QPushButton*>(w))
                    name = b->text().remove(u'&');
            names << name;
        }
        // Qt's focus chain is a ring, so the walk comes back to first, provided that first belongs
        // to the dialog.
        w = w->nextInFocusChain();
    } while (w != first);
    return names;
}

// In these lists a button's position is the value its field takes: closedRadio is at 2, so
// choosing it stores segmentType 2. Reordering a list changes what the tests expect.
const QStringList LINE_TYPE = {"individualRadio", "connectedRadio", "closedRadio"};
const QStringList LINE_ARROWHEADS = {"noArrowheadsRadio", "oneDirectionRadio", "twoDirectionsRadio"};
const QStringList LINE_ALIGNMENT = {"arbitraryRadio", "verticalRadio", "horizontalRadio"};
const QStringList WIDTH = {"thinRadio", "thickRadio"};
const QStringList CIRCLE_RADIUS = {"clickRadio", "fixedRadio"};
const QStringList GRID_TYPE = {"gridRadio", "latticeRadio"};

}  // namespace

// The dialogs are tested in two ways. Some tests set the fields, show the dialog without blocking
// and drive it directly; others call the static ask(), which blocks, and work on the dialog from a
// timer armed beforehand. Refusals land in messages_ through warnings_, except in the tests that
// switch back to the program's own prompts to look at real message boxes.
class DialogsTest : public QObject {
    Q_OBJECT

    struct Message {
        // Kept only to compare with the dialog's address, and not owned.
        QWidget* parent;
        QString text;
        QString caption;
    };
    // The refusals, kept instead of shown.
    struct Warnings : Prompts {
        // Not owned. It points to the test's messages_ and is set in init() before the prompts are
        // installed, since warning() uses it unchecked.
        std::vector<Message>* list;
        void message(QWidget*, const QString&, const QString&) override {}
        void warning(QWidget* parent, const QString& text, const QString& caption) override
        {
            list->push_back({parent, text, caption});
        }
        // The remaining prompts give the answer of a user who declines and record nothing, so the
        // size of messages_ counts warnings alone.
        SaveAnswer askSaveChanges(QWidget*, const QString&, const QString&) override { return SaveAnswer::Cancel; }
        bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
        bool askYesNoDefaultYes(QWidget*, const QString&, const QString&) override { return false; }
        void error(QWidget*, const QString&, const QString&) override {}
        QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
        QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
        std::optional<QString> askPassword(QWidget*, const QString&, const QString&) override { return {}; }
        QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&,
                             const QString&) override
        {
            return {};
        }
        QString existingFolder(QWidget*, const QString&, const QString&) override { return {}; }
    };
    std::vector<Message> messages_;
    Warnings warnings_;

private slots:
    void init()
    {
        // One test object serves all tests, and init() runs before each data row too, so refusals
        // from an earlier row must not be counted again.
        messages_.clear();
        warnings_.list = &messages_;
        setPrompts(&warnings_);
    }

    // Gives the program its own prompts back, so no pointer to warnings_ stays installed between
    // tests.
    void cleanup() { setPrompts(nullptr); }

    void fieldsStartUnset()
    {
        CLineSegmentDlg line;
        // -1 stands for no button chosen. The number boxes start at 0 instead, which lies below
        // the ranges they accept, so a fresh circle or grid dialog needs a number typed before OK
        // succeeds.
        QCOMPARE((QList<int>{line.alignment, line.arrowheads, line.segmentType, line.width}),
                 (QList<int>{-1, -1, -1, -1}));
        CCircleInfoDlg circle;
        QCOMPARE((QList<int>{circle.width, circle.radius, circle.radiusMode}), (QList<int>{-1, 0, -1}));
        CGridInfoDlg grid;
        QCOMPARE((QList<int>{grid.horizontalCells, grid.verticalCells, grid.gridType, grid.latticeRadius}),
                 (QList<int>{0, 0, -1, 0}));
    }

    void titlesTabOrderAndDefaultButton_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::newRow("line segment")
            << "line" << "Line Segment Properties"
            << QStringList{"individualRadio",   "connectedRadio", "closedRadio",    "noArrowheadsRadio",
                           "oneDirectionRadio", "twoDirectionsRadio", "arbitraryRadio", "verticalRadio",
                           "horizontalRadio",   "thinRadio",      "thickRadio",     "OK",
                           "Cancel"};
        QTest::newRow("circle") << "circle" << "Circle Properties"
                                << QStringList{"clickRadio", "fixedRadio", "radiusEdit", "thinRadio",
                                               "thickRadio", "OK",         "Cancel"};
        // Tab visits the vertical box before the horizontal one, although OK reads them the other
        // way round, as the rows of gridRefusals show.
        QTest::newRow("grid") << "grid" << "Grid Properties"
                              << QStringList{"verticalCellsEdit", "horizontalCellsEdit", "gridRadio",
                                             "latticeRadio",      "latticeRadiusEdit",   "OK",
                                             "Cancel"};
    }

    void titlesTabOrderAndDefaultButton()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(QStringList, tabOrder);
        std::unique_ptr<QDialog> dlg;
        if (dialog == "line")
            dlg = std::make_unique<CLineSegmentDlg>();
        else if (dialog == "circle")
            dlg = std::make_unique<CCircleInfoDlg>();
        else
            dlg = std::make_unique<CGridInfoDlg>();
        QCOMPARE(dlg->windowTitle(), title);
        QVERIFY(okButton(*dlg)->isDefault());
        // The walk covers the full ring, so a widget missing, added or moved fails the comparison,
        // not only one in the wrong place at the start.
        QCOMPARE(tabChain(child(*dlg, tabOrder.first())), tabOrder);
    }

    void gridLabelsLeadToTheirBoxes()
    {
        CGridInfoDlg dlg;
        QHash<QString, QString> buddies;
        // Labels without a buddy are skipped. The keys keep the ampersand, since that mnemonic is
        // what takes the user to the box.
        for (QLabel* label : dlg.findChildren<QLabel*>())
            if (label->buddy())
                buddies[label->text()] = label->buddy()->objectName();
        QCOMPARE(buddies.value("&Vertical Cells:"), QString("verticalCellsEdit"));
        QCOMPARE(buddies.value("&Horizontal Cells:"), QString("horizontalCellsEdit"));
    }

    // Opening shows the fields, -1 and values no button has as no button;
    // OK untouched hands the same values back.
    void lineSegmentRadioGroupsBothWays_data()
    {
        QTest::addColumn<QList<int>>("fields");  // alignment, arrowheads, segment type, width
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("all unset") << QList<int>{-1, -1, -1, -1} << QList<int>{-1, -1, -1, -1};
        QTest::newRow("first buttons") << QList<int>{0, 0, 0, 0} << QList<int>{0, 0, 0, 0};
        QTest::newRow("last buttons") << QList<int>{2, 2, 2, 1} << QList<int>{2, 2, 2, 1};
        QTest::newRow("mixed") << QList<int>{1, -1, 2, 0} << QList<int>{1, -1, 2, 0};
        // Alignment 3 and segment type 7 lie beyond groups of three, and width 2 beyond a group of
        // two, so these show no button while arrowheads 0 still does.
        QTest::newRow("beyond the group") << QList<int>{3, 0, 7, 2} << QList<int>{-1, 0, -1, -1};
    }

    void lineSegmentRadioGroupsBothWays()
    {
        QFETCH(QList<int>, fields);
        QFETCH(QList<int>, shown);
        CLineSegmentDlg dlg;
        dlg.alignment = fields[0];
        dlg.arrowheads = fields[1];
        dlg.segmentType = fields[2];
        dlg.width = fields[3];
        // Showing the dialog is what carries the fields into the buttons, so they have to be set
        // before this.
        dlg.show();
        QCOMPARE((QList<int>{checkedIndex(dlg, LINE_ALIGNMENT), checkedIndex(dlg, LINE_ARROWHEADS),
                             checkedIndex(dlg, LINE_TYPE), checkedIndex(dlg, WIDTH)}),
                 shown);
        clickOk(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Compared with what was shown and not with the fields given: alignment 3 checks no
        // button, so OK stores -1 for it.
        QCOMPARE((QList<int>{dlg.alignment, dlg.arrowheads, dlg.segmentType, dlg.width}), shown);
    }

    // A second opening shows the fields again, not what was left on screen.
    void reopeningShowsTheFields()
    {
        CGridInfoDlg dlg;
        dlg.horizontalCells = 4;
        dlg.verticalCells = 3;
        dlg.gridType = 1;
        dlg.latticeRadius = 9;
        dlg.show();
        retype(dlg, "horizontalCellsEdit", "12");
        click(dlg, "gridRadio");
        escape(dlg);
        // Escape leaves gridRadio checked on screen. Going back to no choice is a case of its own,
        // because Qt does not let the checked button of an exclusive group simply be unchecked.
        dlg.gridType = -1;
        dlg.show();
        // The 12 typed before Escape was never stored, so the box has to come back with the
        // field's 4.
        QCOMPARE(child<QLineEdit>(dlg, "horizontalCellsEdit")->text(), QString("4"));
        QCOMPARE(child<QLineEdit>(dlg, "verticalCellsEdit")->text(), QString("3"));
        QCOMPARE(child<QLineEdit>(dlg, "latticeRadiusEdit")->text(), QString("9"));
        QCOMPARE(checkedIndex(dlg, GRID_TYPE), -1);
    }

    // How the radius box reads its text, and that the range holds whichever
    // radius button is chosen. Width comes before the box and is stored even
    // when the box refuses; the radius buttons come after and are not.
    void circleRadiusBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("radius");
        const QString fixed = "fixedRadio";
        const QString click = "clickRadio";
        // An empty message marks a row that OK accepts. In the refused rows the radius stays at
        // 77, the value the test puts in beforehand.
        QTest::newRow("1000 is the largest") << "1000" << fixed << "" << 1000;
        QTest::newRow("1 is the smallest") << "1" << fixed << "" << 1;
        QTest::newRow("1001") << "1001" << fixed << between(1, 1000) << 77;
        QTest::newRow("0") << "0" << fixed << between(1, 1000) << 77;
        QTest::newRow("negative") << "-5" << fixed << between(1, 1000) << 77;
        QTest::newRow("1001 with click to determine") << "1001" << click << between(1, 1000) << 77;
        QTest::newRow("0 with click to determine") << "0" << click << between(1, 1000) << 77;
        // Blanks at either end, a plus sign and leading zeros are all accepted, while a blank
        // between digits makes the text no integer.
        QTest::newRow("blanks around") << "  42 " << fixed << "" << 42;
        QTest::newRow("plus sign") << "+7" << click << "" << 7;
        QTest::newRow("leading zeros") << "007" << fixed << "" << 7;
        QTest::newRow("empty") << "" << fixed << INTEGER << 77;
        QTest::newRow("blanks only") << "   " << fixed << INTEGER << 77;
        QTest::newRow("sign only") << "-" << fixed << INTEGER << 77;
        QTest::newRow("letters after") << "12abc" << fixed << INTEGER << 77;
        QTest::newRow("blank inside") << "4 2" << fixed << INTEGER << 77;
        // Only plain decimal digits count: neither the 0x prefix nor an exponent is understood,
        // although 1e3 would be the permitted 1000.
        QTest::newRow("hexadecimal") << "0x10" << fixed << INTEGER << 77;
        QTest::newRow("exponent") << "1e3" << fixed << INTEGER << 77;
        QTest::newRow("decimal point") << "10.5" << fixed << INTEGER << 77;
        // Too large for an int but still a whole number, so it is refused for its range and not as
        // something that is no integer.
        QTest::newRow("beyond int") << "99999999999" << fixed << between(1, 1000) << 77;
        QTest::newRow("beyond int negative") << "-99999999999" << fixed << between(1, 1000) << 77;
    }

    void circleRadiusBox()
    {
        QFETCH(QString, text);
        QFETCH(QString, mode);
        QFETCH(QString, message);
        QFETCH(int, radius);
        CCircleInfoDlg dlg;
        // Within the range but typed by no row, so finding it afterwards proves that the field was
        // left alone.
        dlg.radius = 77;
        dlg.show();
        QCOMPARE(child<QLineEdit>(dlg, "radiusEdit")->text(), QString("77"));
        QCOMPARE(checkedIndex(dlg, CIRCLE_RADIUS), -1);
        QCOMPARE(checkedIndex(dlg, WIDTH), -1);
        click(dlg, "thickRadio");
        click(dlg, mode);
        retype(dlg, "radiusEdit", text);
        clickOk(dlg);
        QCOMPARE(dlg.radius, radius);
        // Holds for both outcomes, since the width is stored before the radius box is read.
        QCOMPARE(dlg.width, 1);
        if (message.isEmpty()) {
            QVERIFY(messages_.empty());
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // clickRadio is at 0 and fixedRadio at 1 in the list, the same numbers the dialog
            // stores.
            QCOMPARE(dlg.radiusMode, CIRCLE_RADIUS.indexOf(mode));
            return;
        }
        QCOMPARE(messages_.size(), std::size_t(1));
        QCOMPARE(messages_[0].text, message);
        QCOMPARE(dlg.radiusMode, -1);
        QVERIFY(dlg.isVisible());
        auto* edit = child<QLineEdit>(dlg, "radiusEdit");
        // Asks the dialog for its own focus widget, which does not depend on the window being the
        // active one on the desktop.
        QCOMPARE(dlg.focusWidget(), edit);
        // The refused text stays in the box, wholly selected, so the next key replaces it. For the
        // empty row both sides are empty.
        QCOMPARE(edit->selectedText(), edit->text());
    }

    // OK stops at the first box that refuses; the fields read before it keep
    // their new values, the rest keep theirs, and Escape then changes nothing.
    void gridRefusals_data()
    {
        QTest::addColumn<QString>("horizontal");
        QTest::addColumn<QString>("vertical");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("lattice");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("offending");
        QTest::addColumn<QList<int>>("fields");  // horizontal, vertical, type, lattice radius
        const QString grid = "gridRadio";
        const QString lattice = "latticeRadio";
        // What the test sets before typing, with the type left unset at -1. A refusal of the first
        // box read leaves all four values as they are here.
        const QList<int> before = {9, 8, -1, 7};
        QTest::newRow("0 horizontal") << "0" << "3" << grid << "4" << between(1, 20) << "horizontalCellsEdit"
                                      << before;
        QTest::newRow("21 horizontal") << "21" << "3" << grid << "4" << between(1, 20) << "horizontalCellsEdit"
                                       << before;
        QTest::newRow("empty horizontal") << "" << "3" << grid << "4" << INTEGER << "horizontalCellsEdit" << before;
        // The 5 is read first and stored, then 30 exceeds 20 and stops the reading. So horizontal
        // becomes 5 while vertical stays 8, the type -1 and the lattice radius 7.
        QTest::newRow("5 horizontal, 30 vertical") << "5" << "30" << lattice << "4" << between(1, 20)
                                                   << "verticalCellsEdit" << QList<int>{5, 8, -1, 7};
        QTest::newRow("0 vertical") << "5" << "0" << lattice << "4" << between(1, 20) << "verticalCellsEdit"
                                    << QList<int>{5, 8, -1, 7};
        // The lattice radius is checked even when the plain grid is chosen. By then both counts
        // and the type, 0 for grid, have been stored.
        QTest::newRow("grid with an empty lattice radius") << "5" << "6" << grid << "" << INTEGER
                                                           << "latticeRadiusEdit" << QList<int>{5, 6, 0, 7};
        QTest::newRow("grid with lattice radius 501") << "5" << "6" << grid << "501" << between(1, 500)
                                                      << "latticeRadiusEdit" << QList<int>{5, 6, 0, 7};
        QTest::newRow("lattice radius 0") << "5" << "6" << lattice << "0" << between(1, 500)
                                          << "latticeRadiusEdit" << QList<int>{5, 6, 1, 7};
        QTest::newRow("upper bounds") << "20" << "20" << lattice << "500" << "" << "" << QList<int>{20, 20, 1, 500};
        QTest::newRow("lower bounds") << "1" << "1" << grid << "1" << "" << "" << QList<int>{1, 1, 0, 1};
    }

    void gridRefusals()
    {
        QFETCH(QString, horizontal);
        QFETCH(QString, vertical);
        QFETCH(QString, type);
        QFETCH(QString, lattice);
        QFETCH(QString, message);
        QFETCH(QString, offending);
        QFETCH(QList<int>, fields);
        CGridInfoDlg dlg;
        dlg.horizontalCells = 9;
        dlg.verticalCells = 8;
        dlg.latticeRadius = 7;
        dlg.show();
        retype(dlg, "horizontalCellsEdit", horizontal);
        retype(dlg, "verticalCellsEdit", vertical);
        click(dlg, type);
        retype(dlg, "latticeRadiusEdit", lattice);
        clickOk(dlg);
        const QList<int> stored = {dlg.horizontalCells, dlg.verticalCells, dlg.gridType, dlg.latticeRadius};
        // Covers accepted and refused rows alike. Each row lists the fields in the order OK reads
        // them, so a refusal shows as new values up to the offending box and old ones from there
        // on.
        QCOMPARE(stored, fields);
        if (message.isEmpty()) {
            QVERIFY(messages_.empty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            return;
        }
        QCOMPARE(messages_.size(), std::size_t(1));
        QCOMPARE(messages_[0].text, message);
        QCOMPARE(messages_[0].caption, QString("Mirvane"));
        // The warning has to belong to the dialog, so that it appears over it and not over some
        // other window.
        QCOMPARE(messages_[0].parent, &dlg);
        QVERIFY(dlg.isVisible());
        auto* edit = child<QLineEdit>(dlg, offending);
        QCOMPARE(dlg.focusWidget(), edit);
        QCOMPARE(edit->selectedText(), edit->text());
        escape(dlg);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // Escape after a refusal does not take back what the refused OK had already stored.
        QCOMPARE((QList<int>{dlg.horizontalCells, dlg.verticalCells, dlg.gridType, dlg.latticeRadius}), fields);
    }

    // A refused OK can be corrected and OK pressed again.
    void correctedAfterARefusal()
    {
        CGridInfoDlg dlg;
        dlg.show();
        retype(dlg, "horizontalCellsEdit", "2");
        retype(dlg, "verticalCellsEdit", "3");
        click(dlg, "latticeRadio");
        retype(dlg, "latticeRadiusEdit", "x");
        clickOk(dlg);
        QCOMPARE(messages_.size(), std::size_t(1));
        // The text is selected, so typing replaces it.
        QTest::keyClicks(child<QLineEdit>(dlg, "latticeRadiusEdit"), "40");
        // Return in a line edit presses the dialog's default button, so this is the second OK.
        QTest::keyClick(child<QLineEdit>(dlg, "latticeRadiusEdit"), Qt::Key_Return);
        // Still the one message from the first try, so the corrected text brought no further
        // refusal.
        QCOMPARE(messages_.size(), std::size_t(1));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE((QList<int>{dlg.horizontalCells, dlg.verticalCells, dlg.gridType, dlg.latticeRadius}),
                 (QList<int>{2, 3, 1, 40}));
    }

    // What the board window host calls: the options go in, the dialog's
    // fields come out, each to its own option.
    void askHandsBackWhatOkStored()
    {
        bool ran = false;
        whenShown(
            [](QDialog& dlg) {
                // A failed comparison in here ends only this lambda. The failure is still
                // recorded, and whenShown() then closes the dialog so that ask() returns.
                QCOMPARE(checkedIndex(dlg, LINE_TYPE), 1);
                QCOMPARE(checkedIndex(dlg, LINE_ARROWHEADS), 2);
                QCOMPARE(checkedIndex(dlg, LINE_ALIGNMENT), 0);
                QCOMPARE(checkedIndex(dlg, WIDTH), 1);
                click(dlg, "closedRadio");
                click(dlg, "noArrowheadsRadio");
                click(dlg, "verticalRadio");
                click(dlg, "thinRadio");
                clickOk(dlg);
            },
            &ran);
        // These options run type, arrowheads, alignment, width, while the dialog's fields are
        // compared elsewhere with alignment first. The opening checks above therefore expect
        // connected, two directions, arbitrary and thick.
        const auto line = CLineSegmentDlg::ask(nullptr, LineSegmentOptions{1, 2, 0, 1});
        QVERIFY(ran);
        QVERIFY(line.accepted);
        // Closed is 2, no arrowheads 0, vertical 1 and thin 0. All four differ from what went in,
        // so a field that was not carried back would show.
        QCOMPARE(line.values, (LineSegmentOptions{2, 0, 1, 0}));

        whenShown(
            [](QDialog& dlg) {
                QCOMPARE(checkedIndex(dlg, CIRCLE_RADIUS), 0);
                QCOMPARE(child<QLineEdit>(dlg, "radiusEdit")->text(), QString("10"));
                QCOMPARE(checkedIndex(dlg, WIDTH), 0);
                click(dlg, "fixedRadio");
                retype(dlg, "radiusEdit", "250");
                click(dlg, "thickRadio");
                clickOk(dlg);
            },
            &ran);
        // Default options open the dialog with click to determine, a radius of 10 and thin lines,
        // which the lambda checks before it changes all three.
        const auto circle = CCircleInfoDlg::ask(nullptr, CircleOptions{});
        QVERIFY(ran);
        QVERIFY(circle.accepted);
        QCOMPARE(circle.values, (CircleOptions{1, 250, 1}));

        whenShown(
            [](QDialog& dlg) {
                QCOMPARE(child<QLineEdit>(dlg, "verticalCellsEdit")->text(), QString("1"));
                QCOMPARE(child<QLineEdit>(dlg, "horizontalCellsEdit")->text(), QString("1"));
                QCOMPARE(checkedIndex(dlg, GRID_TYPE), 0);
                QCOMPARE(child<QLineEdit>(dlg, "latticeRadiusEdit")->text(), QString("1"));
                retype(dlg, "verticalCellsEdit", "3");
                retype(dlg, "horizontalCellsEdit", "4");
                click(dlg, "latticeRadio");
                retype(dlg, "latticeRadiusEdit", "7");
                QTest::keyClick(child(dlg, "latticeRadiusEdit"), Qt::Key_Return);
            },
            &ran);
        const auto grid = CGridInfoDlg::ask(nullptr, GridOptions{});
        QVERIFY(ran);
        QVERIFY(grid.accepted);
        // The vertical count comes first in these options. The counts 3 and 4 differ so that
        // swapping the two boxes would be noticed.
        QCOMPARE(grid.values, (GridOptions{3, 4, 1, 7}));
    }

    // As the platform's dialogs did: each box opens with its text selected, so
    // the first keys typed replace the value instead of adding to it.
    void typingReplacesTheValueABoxOpensWith()
    {
        bool ran = false;
        QStringList unselected;
        whenShown(
            [&unselected](QDialog& dlg) {
                // The focus arrives through the event loop after the window is activated, so it is
                // waited for. Otherwise the selection could be examined before the dialog has
                // settled.
                QTRY_VERIFY(QApplication::focusWidget() != nullptr);
                for (QLineEdit* edit : dlg.findChildren<QLineEdit*>())
                    if (edit->selectedText() != edit->text())
                        unselected << edit->objectName();
                // The first box in tab order has the focus on opening, so the keys go wherever a
                // user's first keys would go, without a click.
                auto* first = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                QVERIFY(first);
                QCOMPARE(first->objectName(), QString("verticalCellsEdit"));
                QTest::keyClicks(first, "5");
                QTest::keyClick(first, Qt::Key_Return);
            },
            &ran);
        const auto grid = CGridInfoDlg::ask(nullptr, GridOptions{1, 1, 0, 1});
        QVERIFY(ran);
        QCOMPARE(unselected, QStringList());
        QVERIFY(grid.accepted);
        // Had the key been added to the 1 in the box, this would be 15 or 51.
        QCOMPARE(grid.values.verticalCells, 5);

        whenShown(
            [](QDialog& dlg) {
                QTRY_VERIFY(QApplication::focusWidget() != nullptr);
                click(dlg, "fixedRadio");
                // Tab starts from the widget that holds the focus, so the click on the radio
                // button must have moved it there first.
                QTRY_COMPARE(QApplication::focusWidget(), child(dlg, "fixedRadio"));
                // Tab from the chosen radius button reaches the box, its text still selected.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                auto* radius = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                QVERIFY(radius);
                QTest::keyClicks(radius, "42");
                clickOk(dlg);
            },
            &ran);
        const auto circle = CCircleInfoDlg::ask(nullptr, CircleOptions{});
        QVERIFY(ran);
        // The box opened with 10, and digits added to it would have given a longer number such as
        // 1042.
        QCOMPARE(circle.values.fixedRadius, 42);
    }

    void cancelAfterEditingHandsBackWhatWasGiven()
    {
        bool ran = false;
        // Each of the three dialogs is left another way, by Escape, by the Cancel button and by
        // the close box, and every time the options given must come back unchanged.
        const LineSegmentOptions line{2, 1, 2, 0};
        whenShown(
            [](QDialog& dlg) {
                click(dlg, "individualRadio");
                click(dlg, "twoDirectionsRadio");
                click(dlg, "thickRadio");
                escape(dlg);
            },
            &ran);
        const auto lineResult = CLineSegmentDlg::ask(nullptr, line);
        QVERIFY(ran);
        QVERIFY(!lineResult.accepted);
        // The clicks would have made this type 0, arrowheads 2 and width 1, so equality shows that
        // none of them was stored.
        QCOMPARE(lineResult.values, line);

        const CircleOptions circle{1, 300, 1};
        whenShown(
            [](QDialog& dlg) {
                click(dlg, "clickRadio");
                retype(dlg, "radiusEdit", "5");
                click(dlg, "thinRadio");
                QTest::mouseClick(dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                                  Qt::LeftButton);
            },
            &ran);
        const auto circleResult = CCircleInfoDlg::ask(nullptr, circle);
        QVERIFY(ran);
        QVERIFY(!circleResult.accepted);
        QCOMPARE(circleResult.values, circle);

        const GridOptions grid{6, 7, 1, 80};
        whenShown(
            [](QDialog& dlg) {
                retype(dlg, "verticalCellsEdit", "2");
                retype(dlg, "horizontalCellsEdit", "3");
                click(dlg, "gridRadio");
                retype(dlg, "latticeRadiusEdit", "4");
                // QDialog treats a close as reject(), so ask() sees it as it would see Cancel.
                dlg.close();  // the close box
            },
            &ran);
        const auto gridResult = CGridInfoDlg::ask(nullptr, grid);
        QVERIFY(ran);
        QVERIFY(!gridResult.accepted);
        QCOMPARE(gridResult.values, grid);
        QVERIFY(messages_.empty());
    }

    void cancelAfterARefusedOkKeepsWhatWasStored()
    {
        bool ran = false;
        whenShown(
            [](QDialog& dlg) {
                retype(dlg, "horizontalCellsEdit", "5");
                retype(dlg, "verticalCellsEdit", "30");
                // Horizontal 5 is stored, then vertical 30 is refused, which leaves the dialog
                // open with one field already changed.
                clickOk(dlg);
                QVERIFY(dlg.isVisible());
                escape(dlg);
            },
            &ran);
        const auto result = CGridInfoDlg::ask(nullptr, GridOptions{2, 3, 1, 9});
        QVERIFY(ran);
        QVERIFY(!result.accepted);
        // Vertical 2 is kept and horizontal went from 3 to 5. Values can thus differ from those
        // given even though accepted is false, so a caller has to look at accepted before using
        // them.
        QCOMPARE(result.values, (GridOptions{2, 5, 1, 9}));
        QCOMPARE(messages_.size(), std::size_t(1));
        QCOMPARE(messages_[0].text, between(1, 20));
    }

    // Every box of the program's own prompts carries the sign for what it is:
    // a failure the error sign, a question the question mark.
    void messageBoxesCarryTheSignOfWhatTheySay_data()
    {
        // The number picks the prompt to call in the switch of the test, and the two have to be
        // changed together. Its default branch takes 5.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon");
        QTest::newRow("message") << 0 << int(QMessageBox::Information);
        QTest::newRow("refusal") << 1 << int(QMessageBox::Warning);
        QTest::newRow("error") << 2 << int(QMessageBox::Critical);
        QTest::newRow("save changes") << 3 << int(QMessageBox::Question);
        QTest::newRow("yes or no") << 4 << int(QMessageBox::Question);
        QTest::newRow("yes or no, yes first") << 5 << int(QMessageBox::Question);
    }

    void messageBoxesCarryTheSignOfWhatTheySay()
    {
        QFETCH(int, kind);
        QFETCH(int, icon);
        // Removes the recorder that init() installed, so that real message boxes appear.
        setPrompts(nullptr);
        // No message box icon has this value, so the comparison at the end also fails if no box
        // came up.
        int shown = -1;
        // Armed before the prompt is called, because that call blocks until the box is closed. For
        // the same reason the lambda may refer to local variables.
        QTimer::singleShot(0, qApp, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->icon();
            // Closes the box whichever buttons it has. The answers are not looked at here, only
            // the icon.
            box->reject();
        });
        Prompts& p = prompts();
        const QString text = QStringLiteral("Text");
        const QString caption = QStringLiteral("Mirvane");
        switch (kind) {
        case 0: p.message(nullptr, text, caption); break;
        case 1: p.warning(nullptr, text, caption); break;
        case 2: p.error(nullptr, text, caption); break;
        case 3: p.askSaveChanges(nullptr, text, caption); break;
        case 4: p.askYesNo(nullptr, text, caption); break;
        default: p.askYesNoDefaultYes(nullptr, text, caption); break;
        }
        QCOMPARE(shown, icon);
    }

    // The program's own prompts show a warning box over the dialog, which
    // waits for OK before the focus goes back.
    void theRefusalIsAWarningBox()
    {
        setPrompts(nullptr);
        CCircleInfoDlg dlg;
        dlg.show();
        // Above the limit of 1000, so the OK below must bring up the refusal.
        retype(dlg, "radiusEdit", "2000");
        QString text;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QWidget* parent = nullptr;
        // The box is copied out piece by piece while it is open, since it cannot be examined once
        // the call that showed it has returned.
        QTimer::singleShot(0, qApp, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            parent = box->parentWidget();
            // Ends the box's event loop. Without this click the clickOk() below would never come
            // back.
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        // Returns only after the warning has been answered, so the checks that follow see the
        // dialog as the user finds it afterwards.
        clickOk(dlg);
        QCOMPARE(text, between(1, 1000));
        QCOMPARE(caption, QString("Mirvane"));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(parent, &dlg);
        QVERIFY(dlg.isVisible());
        // The focus has to be back in the offending box once the warning is gone.
        QCOMPARE(dlg.focusWidget(), child(dlg, "radiusEdit"));
    }

    void aboutBox()
    {
        CAboutDlg dlg;
        QCOMPARE(dlg.windowTitle(), QString("About Mirvane"));
        QStringList texts;
        for (QLabel* label : dlg.findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Mirvane Version 1.0"));
        const QString credit = child<QLabel>(dlg, "creditLabel")->text();
        // Exactly one line break is expected, and the web address has to stand on the second line.
        const QStringList lines = credit.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(credit.contains("LAME"));
        QVERIFY(credit.contains("MP3"));
        QVERIFY(lines[1].contains("(https://lame.sourceforge.io)"));
        // Only the presence of a notice is checked, so its wording can change without touching
        // this test.
        QVERIFY(!child<QLabel>(dlg, "noticeLabel")->text().isEmpty());
        auto* ok = child<QPushButton>(dlg, "okButton");
        QCOMPARE(ok->text(), QString("OK"));
        // Being the default button, it also answers Return.
        QVERIFY(ok->isDefault());
    }

    void aboutBoxCloses_data()
    {
        QTest::addColumn<bool>("withOk");
        QTest::newRow("OK") << true;
        QTest::newRow("Escape") << false;
    }

    void aboutBoxCloses()
    {
        QFETCH(bool, withOk);
        bool ran = false;
        bool closed = false;
        // showModal() blocks, so the closing has to be arranged beforehand, as whenShown() does.
        // Here the outcome of the click or key must be noted as well.
        QTimer::singleShot(0, qApp, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            ran = true;
            if (withOk)
                QTest::mouseClick(child(*dlg, "okButton"), Qt::LeftButton);
            else
                escape(*dlg);
            // Noted before the fallback below, so a dialog that had to be closed by force still
            // counts as one that did not close.
            closed = !dlg->isVisible();
            if (!closed)
                dlg->reject();
        });
        CAboutDlg::showModal(nullptr);
        // Tells a dialog that never appeared from one that appeared but ignored the button or key.
        QVERIFY(ran);
        QVERIFY(closed);
    }
};

}  // namespace mirvane

// The macro supplies main() with a QApplication, which widgets need. The moc file is included
// below it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(mirvane::DialogsTest)
#include "dialogs_test.moc"
