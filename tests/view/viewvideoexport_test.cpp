// Export as Video from the board window: one dialog for both formats, the
// format from the name chosen, the progress line and Escape.

#include "tests/view/viewfakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mirvane {
namespace {

const QByteArray MATROSKA_MAGIC("\x1a\x45\xdf\xa3", 4);

// A stopped lecture of 2 s on board 0 with one stroke.
struct VideoView : test::ViewFixture {
    VideoView()
    {
        addSoundTo(0, 20);
        view().handleKey(KEY_TO_END);
        stroke(QPoint(100, 100), QPoint(200, 150));
        clock.stepPerRead = 20;  // four export steps a slice
    }

    test::FakeViewHost& windowHost() { return first().host; }
    int beatsUntilStopped()
    {
        int beats = 0;
        for (; doc.transportState == DOCSTATE_EXPORT && beats < 1000; ++beats)
            beat();
        return beats;
    }
    QByteArray head(const QString& path, int bytes)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
    }

    QTemporaryDir dir;
};

TEST(ViewVideoExport, OneDialogOffersBothFormatsAndTheNameChosenPicksOne)
{
    struct Row {
        const char* name;
        const char* progress;
        QByteArray magic;
        int at;
    };
    for (const Row& row : {Row{"talk.webm", "Exporting to WebM: ", MATROSKA_MAGIC, 0},
                           Row{"talk.mp4", "Exporting to MP4: ", "ftyp", 4}}) {
        SCOPED_TRACE(row.name);
        VideoView f;
        f.doc.path = QStringLiteral("/talks/talk.lec");
        const QString out = f.dir.filePath(QString::fromLatin1(row.name));
        f.windowHost().saveAnswer = out;

        ASSERT_TRUE(f.view().isEnabled(CMD_EXPORT_VIDEO));
        ASSERT_TRUE(f.view().onCommand(CMD_EXPORT_VIDEO));
        ASSERT_EQ(f.windowHost().saveDialogs.size(), 1u);
        const auto& dialog = f.windowHost().saveDialogs[0];
        EXPECT_EQ(dialog[0], "talk");
        EXPECT_EQ(dialog[1], "mp4");
        EXPECT_EQ(dialog[2], "MP4 Video (*.mp4);;WebM Video (*.webm);;All Files (*.*)");
        EXPECT_EQ(dialog[3], "Export as Video");
        EXPECT_EQ(f.doc.transportState, DOCSTATE_EXPORT);
        EXPECT_FALSE(f.view().isEnabled(CMD_EXPORT_VIDEO));
        EXPECT_FALSE(f.view().isEnabled(CMD_EXPORT_SWF));

        f.beat();
        const QString line = f.windowHost().statusHistory.back();
        EXPECT_TRUE(line.startsWith(QLatin1String(row.progress)) && line.endsWith(QLatin1String(", board 1 of 1. ESC=Cancel")))
            << line.toStdString();
        EXPECT_GE(f.beatsUntilStopped(), 4) << "21 frames at four a slice";
        EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
        EXPECT_TRUE(f.windowHost().messages.empty()) << f.windowHost().messages[0].toStdString();
        EXPECT_EQ(f.head(out, row.at + row.magic.size()).mid(row.at), row.magic);
        EXPECT_TRUE(f.view().isEnabled(CMD_EXPORT_VIDEO));
    }
}

TEST(ViewVideoExport, EscapeLeavesAVideoAlreadyThereAndTheKeysWorkAgain)
{
    VideoView f;
    const QString out = f.dir.filePath(QStringLiteral("talk.webm"));
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older video");
    }
    f.windowHost().saveAnswer = out;
    f.view().onCommand(CMD_EXPORT_VIDEO);
    f.beat();
    ASSERT_EQ(f.doc.transportState, DOCSTATE_EXPORT);
    f.key(KEY_ESCAPE);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.head(out, 100), "an older video");
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no part file left";
    f.key(KEY_P);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_PLAY);
}

TEST(ViewVideoExport, AVideoThatCannotStartIsReported)
{
    VideoView f;
    f.windowHost().saveAnswer = f.dir.filePath(QStringLiteral("no such folder/talk.mp4"));
    f.view().onCommand(CMD_EXPORT_VIDEO);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    ASSERT_EQ(f.windowHost().messages.size(), 1u);
    EXPECT_TRUE(f.windowHost().messages[0].startsWith("Mirvane|Could not write "))
        << f.windowHost().messages[0].toStdString();
}

}  // namespace
}  // namespace mirvane
