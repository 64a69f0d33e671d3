#include "tests/cli/clirun.h"

#include <gtest/gtest.h>

namespace {

using mirvane::test::CliRun;
using mirvane::test::cli;

// Asked for, help is the answer: on stdout, and the run succeeded. Wrong
// command lines keep their error and the usage on stderr.
TEST(CliHelp, HelpAndVersionAnswerOnStdoutWhileMistakesStayErrors)
{
    struct Case {
        QStringList args;
        int code;
        const char* out;  // what stdout starts with; nothing for an error
        const char* err;  // what stderr holds; nothing for an answer
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: mirvane-cli info [--events] FILE.lec\n", ""},
        {{"-h"}, 0, "Usage: mirvane-cli info [--events] FILE.lec\n", ""},
        {{"--version"}, 0, "mirvane-cli " MIRVANE_VERSION "\n", ""},
        {{"info", "--help"}, 0, "Usage: mirvane-cli info [--events] FILE.lec\n\nPrints the boards", ""},
        {{"convert", "-h"}, 0, "Usage: mirvane-cli convert IN.lec OUT.lec\n\n", ""},
        // Asked in the middle of a command line being typed.
        {{"render", "x.lec", "--board", "--help"}, 0, "Usage: mirvane-cli render FILE.lec --board N", ""},
        {{"export", "--help"}, 0, "Usage: mirvane-cli export [--format swf|mp4|webm|html]", ""},
        {{"images", "--help"}, 0, "Usage: mirvane-cli images FILE.lec OUTDIR [--pdf OUT.pdf]\n", ""},
        {{"slides", "--help"}, 0, "Usage: mirvane-cli slides DECK.pdf|PICTURE... OUT.lec", ""},
        {{"record", "--help"}, 0, "Usage: mirvane-cli record OUT.lec --seconds N\n", ""},
        {{"play", "--help"}, 0, "Usage: mirvane-cli play FILE.lec [--board N]\n", ""},
        {{"recover", "--help"}, 0, "Usage: mirvane-cli recover JOURNAL OUT.lec\n", ""},
        {{"paint", "--help"}, 1, "", "mirvane-cli: unknown command 'paint'\nUsage: mirvane-cli info"},
        {{"--frobnicate"}, 1, "", "mirvane-cli: unknown command '--frobnicate'\nUsage: mirvane-cli info"},
        {{}, 1, "", "mirvane-cli: no command given\nUsage: mirvane-cli info"},
        {{"info", "--frames"}, 1, "", "mirvane-cli: unknown option '--frames'\nUsage: mirvane-cli info"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_TRUE(r.out.startsWith(c.out)) << r.out.toStdString();
        EXPECT_EQ(r.out.isEmpty(), !*c.out) << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
        EXPECT_EQ(r.err.isEmpty(), !*c.err) << r.err.toStdString();
    }
}

// Every command the usage lists has a help of its own, which names its
// options, and the overview names every command.
TEST(CliHelp, EveryCommandOfTheUsageHasAHelpNamingItsOptions)
{
    const CliRun overview = cli({"--help"});
    const QByteArray usage = overview.out.left(overview.out.indexOf("\n\n"));
    int commands = 0;
    for (const QByteArray& line : usage.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        const QByteArray command = words.value(2);
        if (command.startsWith("-") || command == "COMMAND")
            continue;
        ++commands;
        SCOPED_TRACE(command.toStdString());
        EXPECT_TRUE(overview.out.contains("\n  " + command + " ")) << overview.out.toStdString();
        const CliRun help = cli({QString::fromLatin1(command), "--help"});
        EXPECT_EQ(help.exitCode, 0);
        for (const QByteArray& word : words) {
            if (!word.startsWith("[--") && !word.startsWith("--"))
                continue;
            EXPECT_TRUE(help.out.contains("\n  " + word.mid(word.indexOf("--")).split(']').front()))
                << help.out.toStdString();
        }
    }
    EXPECT_GT(commands, 0) << overview.out.toStdString();
}

}  // namespace
