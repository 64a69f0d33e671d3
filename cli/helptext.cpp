#include "cli/helptext.h"

#include <QStringList>

#include <iterator>

namespace mirvane::cli {

namespace {

struct CommandHelp {
    const char* name;
    const char* arguments;
    const char* summary;
    // One option a line, its name and what it does split at two spaces.
    const char* options;
};

// In the order the usage lists them: the order a lecture goes through them.
constexpr CommandHelp COMMANDS[] = {
    {"info", "[--events] FILE.lec",
     "Prints the boards of a lecture as JSON: their events, frames of sound and pictures.",
     "--events  list every event of every board too\n"},
    {"convert", "IN.lec OUT.lec", "Reads a lecture and writes it again, in the current format.", ""},
    {"render", "FILE.lec --board N [--frame F] [--size WxH] [--no-antialias] OUT.png",
     "Draws one board, as it stands at a frame, into a PNG picture.",
     "--board N  the board, counted from 0\n"
     "--frame F  the frame (tenth of a second) to draw it at; its end if not given\n"
     "--size WxH  the picture's size in pixels (1000x750 if not given)\n"
     "--no-antialias  draw without smoothing the lines\n"},
    {"export", "[--format swf|mp4|webm|html] [--jobs N] [--size WxH] FILE.lec OUT.swf|.mp4|.webm|.html",
     "Exports a lecture as a movie or a web page, with its sound.",
     "--format F  swf, mp4, webm or html; told by the output's name if not given\n"
     "--jobs N  how many threads encode at once, from 1 to 256 (one per usable core if not given)\n"
     "--size WxH  the size of an mp4 or webm video in pixels (1280x960 if not given)\n"},
    {"images", "FILE.lec OUTDIR [--pdf OUT.pdf]",
     "Writes each board as it ends into a PNG picture in OUTDIR (made if missing) and prints the names.",
     "--pdf OUT.pdf  also writes the boards as the pages of a PDF handout\n"},
    {"slides", "DECK.pdf|PICTURE... OUT.lec [--pages 1,3,5-7] [--password-file FILE]",
     "Makes a lecture with one board for each page of a PDF, or for each picture.",
     "--pages LIST  only these pages, as 1,3,5-7\n"
     "--password-file FILE  the PDF's password, the first line of FILE\n"},
    {"record", "OUT.lec --seconds N",
     "Records N seconds from the microphone onto the first board of a new lecture.",
     "--seconds N  how long to record, from 0 to 7200\n"},
    {"play", "FILE.lec [--board N]", "Plays the sound of one board and prints where it is.",
     "--board N  the board, counted from 0 (0 if not given)\n"},
    {"recover", "JOURNAL OUT.lec",
     "Makes a lecture of the journal a recording left when it did not end by itself.", ""},
};

const CommandHelp* find(const QString& name)
{
    for (const CommandHelp& c : COMMANDS)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QString usageLine(const CommandHelp& c)
{
    return QStringLiteral("mirvane-cli %1 %2").arg(QLatin1String(c.name), QLatin1String(c.arguments));
}

// Each option's name padded to one column, as a manual page lists them.
QString optionList(const char* options)
{
    QString out;
    for (const QString& line : QString::fromUtf8(options).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype gap = line.indexOf(QLatin1String("  "));
        out += QStringLiteral("  %1  %2\n").arg(line.left(gap), -22).arg(line.mid(gap + 2));
    }
    return out;
}

const QString EXIT_STATUS = QStringLiteral(
    "Exit status: 0 when done, 1 for a command line it does not understand, 2 when a file\n"
    "could not be read or written or the sound device failed.\n");

}  // namespace

QString usageText()
{
    QString text;
    for (const CommandHelp& c : COMMANDS)
        text += (text.isEmpty() ? QStringLiteral("Usage: ") : QStringLiteral("   or: ")) + usageLine(c) +
                QLatin1Char('\n');
    return text + QStringLiteral("   or: mirvane-cli COMMAND --help\n"
                                 "   or: mirvane-cli --help | --version\n");
}

QString helpText()
{
    QString text = usageText() +
                   QStringLiteral("\nWorks on Mirvane lecture files (.lec) without a window.\n\nCommands:\n");
    for (const CommandHelp& c : COMMANDS)
        text += QStringLiteral("  %1  %2\n").arg(QLatin1String(c.name), -8).arg(QLatin1String(c.summary));
    return text + QStringLiteral("\nOptions:\n") +
           optionList("-h, --help  show this, or with a command what it does, and exit\n"
                      "--version  show the version and exit\n") +
           QLatin1Char('\n') + EXIT_STATUS;
}

QString commandHelpText(const QString& command)
{
    const CommandHelp* c = find(command);
    if (!c)
        return {};
    QString text = QStringLiteral("Usage: %1\n\n%2\n").arg(usageLine(*c), QLatin1String(c->summary));
    if (*c->options)
        text += QStringLiteral("\nOptions:\n") + optionList(c->options);
    return text + QLatin1Char('\n') + EXIT_STATUS;
}

QString versionText()
{
    return QStringLiteral("mirvane-cli " MIRVANE_VERSION "\n");
}

}  // namespace mirvane::cli
