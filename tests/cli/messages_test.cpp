#include "tests/cli/clirun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using mirvane::test::CliRun;
using mirvane::test::cli;

// What the tool says when a file fails it, word for word: the file by its
// name, the system's reason, a full stop, whatever the command.
TEST(CliMessages, AFailedFileIsNamedWithItsReasonInOneWording)
{
    QTemporaryDir dir;
    QFile garbage(dir.filePath("garbage.lec"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("no lecture");
    garbage.close();
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    struct Case {
        QStringList args;
        const char* err;
    };
    const Case cases[] = {
        {{"info", dir.filePath("gone.lec")}, "Could not open gone.lec: No such file or directory."},
        {{"play", dir.filePath("gone.lec")}, "Could not open gone.lec: No such file or directory."},
        {{"info", garbage.fileName()}, "Could not open garbage.lec: not a Mirvane lecture."},
        {{"convert", garbage.fileName(), dir.filePath("x.lec")}, "Could not open garbage.lec: not a Mirvane lecture."},
        {{"export", MIRVANE_SAMPLE, "/proc/nope.mp4"}, "Could not write nope.mp4: No such file or directory."},
        {{"export", MIRVANE_SAMPLE, "/proc/nope.swf"}, "Could not write nope.swf: No such file or directory."},
        {{"export", MIRVANE_SAMPLE, "/proc/nope.html"}, "Could not write nope.html: No such file or directory."},
        {{"render", MIRVANE_SAMPLE, "--board", "0", "/proc/nope.png"},
         "Could not write nope.png: No such file or directory."},
        {{"convert", MIRVANE_SAMPLE, "/proc/nope.lec"}, "Could not save nope.lec: No such file or directory."},
        {{"images", MIRVANE_SAMPLE, plain.fileName() + "/sub"}, "Could not make the folder sub: Not a directory."},
        {{"recover", dir.filePath("gone.journal"), dir.filePath("x.lec")},
         "Could not open gone.journal: No such file or directory."},
        {{"slides", garbage.fileName(), dir.filePath("x.lec")}, "Could not import garbage.lec: not a PDF."},
        {{"render", MIRVANE_SAMPLE, "--board", "5", dir.filePath("x.png")}, "sample.lec has no board 5 (boards 0 to 1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.toStdString(), std::string("mirvane-cli: ") + c.err + "\n");
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

}  // namespace
