#include "model/usermessage.h"

#include "model/headlesshost.h"
#include "model/scribbledoc.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mirvane {
namespace {

// One wording for every failure and every finished piece of work: the file
// by its name, the reason, a full stop.
TEST(UserMessage, NamesTheFileNotItsFoldersAndEndsAsASentence)
{
    struct Case {
        QString text;
        const char* expected;
    };
    const Case cases[] = {
        {couldNot(Failed::Write, QStringLiteral("/m/x.png"), QStringLiteral("No space left on device")),
         "Could not write x.png: No space left on device."},
        // A reason that is a sentence already gets no second full stop.
        {couldNot(Failed::Write, QStringLiteral("x.pdf"), QStringLiteral("the PDF could not be started.")),
         "Could not write x.pdf: the PDF could not be started."},
        {couldNot(Failed::Open, QStringLiteral("/home/a/gone.lec"), QStringLiteral("No such file or directory")),
         "Could not open gone.lec: No such file or directory."},
        {couldNot(Failed::Save, QStringLiteral("relative/x.lec"), QStringLiteral("Permission denied")),
         "Could not save x.lec: Permission denied."},
        {couldNot(Failed::Import, QStringLiteral("/d/deck.pdf"), QStringLiteral("damaged")),
         "Could not import deck.pdf: damaged."},
        {couldNot(Failed::Export, QStringLiteral("/d/a.mp4"), QStringLiteral("no encoder")),
         "Could not export a.mp4: no encoder."},
        // A folder named with its slash has no last part but itself.
        {couldNot(Failed::MakeFolder, QStringLiteral("out/"), QStringLiteral("Not a directory")),
         "Could not make the folder out/: Not a directory."},
        {exportedMessage(QStringLiteral("/home/a/talk.mp4")), "Exported talk.mp4."},
        {boardImagesWrittenMessage(3, QStringLiteral("/home/a/pics/talk.pdf"), QStringLiteral("/home/a/pics")),
         "3 board images and talk.pdf written to /home/a/pics."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.toStdString(), c.expected);
}

// What opening and saving a lecture say, as the user reads it.
TEST(UserMessage, OpeningAndSavingALectureSayWhatFailedInOneWording)
{
    QTemporaryDir dir;
    QFile garbage(dir.filePath(QStringLiteral("garbage.lec")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is no lecture at all");
    garbage.close();

    HeadlessHost host;
    CScribbleDoc doc(host, host);
    QString error;
    EXPECT_FALSE(doc.onOpenDocument(dir.filePath(QStringLiteral("gone.lec")), &error));
    EXPECT_EQ(error.toStdString(), "Could not open gone.lec: No such file or directory.");
    EXPECT_FALSE(doc.onOpenDocument(garbage.fileName(), &error));
    EXPECT_EQ(error.toStdString(), "Could not open garbage.lec: not a Mirvane lecture.");
    doc.onNewDocument();
    EXPECT_FALSE(doc.onSaveDocument(dir.filePath(QStringLiteral("no/such/x.lec")), &error));
    // The reason names the folder that is missing: that is what to fix.
    EXPECT_EQ(error.toStdString(),
              "Could not save x.lec: the folder " + dir.filePath(QStringLiteral("no/such")).toStdString() +
                  " does not exist.");
}

}  // namespace
}  // namespace mirvane
