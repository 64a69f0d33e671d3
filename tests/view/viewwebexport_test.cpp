// The web page export as the board window runs it: the command, its
// progress in the status line, Escape, and a page that cannot be written.

#include "tests/view/viewfakes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mirvane {
namespace {

using test::ViewFixture;

// A stopped lecture of 5 s on board 0 with one stroke, ready to export.
struct WebExportView : ViewFixture {
    WebExportView()
    {
        addSoundTo(0, 50);
        view().handleKey(KEY_TO_END);
        stroke(QPoint(100, 100), QPoint(200, 150));
        windowHost().saveAnswer = page();
        clock.stepPerRead = 20;  // four export steps fit in one 75 ms slice
    }

    QString page() const { return dir.filePath(QStringLiteral("lecture.html")); }
    test::FakeViewHost& windowHost() { return first().host; }
    int beatsUntilStopped()
    {
        int beats = 0;
        while (doc.transportState == DOCSTATE_EXPORT && beats < 1000) {
            beat();
            ++beats;
        }
        return beats;
    }
    QByteArray written() const
    {
        QFile file(page());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST(ViewWebExport, TheCommandAsksForAPageAndShowsItsProgressUntilItIsWritten)
{
    WebExportView f;
    f.doc.path = QStringLiteral("/talks/week1.lec");
    ASSERT_TRUE(f.view().isEnabled(CMD_EXPORT_WEB_PAGE));
    ASSERT_TRUE(f.view().onCommand(CMD_EXPORT_WEB_PAGE));
    ASSERT_EQ(f.windowHost().saveDialogs.size(), 1u);
    EXPECT_EQ(f.windowHost().saveDialogs[0][0], "week1");
    EXPECT_EQ(f.windowHost().saveDialogs[0][1], "html");
    EXPECT_EQ(f.windowHost().saveDialogs[0][2], "Web Pages (*.html);;All Files (*.*)");
    EXPECT_EQ(f.doc.transportState, DOCSTATE_EXPORT);
    EXPECT_FALSE(f.view().isEnabled(CMD_EXPORT_WEB_PAGE));
    EXPECT_FALSE(f.view().isEnabled(CMD_EXPORT_SWF)) << "one export at a time";

    f.beat();
    const QString line = f.windowHost().statusHistory.back();
    EXPECT_TRUE(line.startsWith(QLatin1String("Exporting to web page: ")) &&
                line.endsWith(QLatin1String(", board 1 of 1. ESC=Cancel")))
        << line.toStdString();
    f.keys({KEY_P, KEY_S});
    EXPECT_EQ(f.doc.transportState, DOCSTATE_EXPORT) << "every key but Escape waits";

    EXPECT_GE(f.beatsUntilStopped(), 10) << "51 frames at four a slice";
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_TRUE(f.windowHost().messages.empty());
    EXPECT_TRUE(f.written().startsWith("<!DOCTYPE html>"));
}

TEST(ViewWebExport, EscapeWritesNothingAndLeavesAnOlderPage)
{
    WebExportView f;
    {
        QFile old(f.page());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older page");
    }
    f.view().onCommand(CMD_EXPORT_WEB_PAGE);
    f.beat();
    ASSERT_EQ(f.doc.transportState, DOCSTATE_EXPORT);
    f.key(KEY_ESCAPE);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    for (int i = 0; i < 30; ++i)
        f.beat();
    EXPECT_EQ(f.written(), "an older page");
    f.key(KEY_P);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_PLAY) << "the keys work again";
}

TEST(ViewWebExport, APageThatCannotBeWrittenIsReportedOnce)
{
    WebExportView f;
    f.windowHost().saveAnswer = f.dir.filePath(QStringLiteral("no such folder/lecture.html"));
    f.view().onCommand(CMD_EXPORT_WEB_PAGE);
    f.beatsUntilStopped();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    ASSERT_EQ(f.windowHost().messages.size(), 1u);
    EXPECT_TRUE(f.windowHost().messages[0].startsWith("Mirvane|Could not write ")) << f.windowHost().messages[0].toStdString();
    f.beat();
    EXPECT_EQ(f.windowHost().messages.size(), 1u);
}

}  // namespace
}  // namespace mirvane
