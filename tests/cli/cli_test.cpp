#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/cli/clirun.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using mirvane::test::CliRun;
using mirvane::test::cli;

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

TEST(Cli, InfoPrintsTheLectureAsOneJsonObjectWithItsFieldsInOrder)
{
    const CliRun r = cli({"info", MIRVANE_SAMPLE});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    EXPECT_TRUE(r.out.startsWith(R"({"boardCount":2,"chunks":40,"boards":[{"index":0,"events":26,"frames":30,"pictures":0})"))
        << r.out.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    const QJsonArray boards = o["boards"].toArray();
    ASSERT_EQ(boards.size(), 2);
    EXPECT_EQ(boards[0].toObject()["frames"].toInt(), 30);
    EXPECT_EQ(boards[1].toObject()["frames"].toInt(), 10);
    EXPECT_EQ(boards[1].toObject()["pictures"].toInt(), 1);
    EXPECT_FALSE(boards[0].toObject().contains("eventList"));
}

TEST(Cli, InfoWithEventsListsEveryEventAndPictureSizesOnlyForPictures)
{
    const CliRun r = cli({"info", "--events", MIRVANE_SAMPLE});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray boards = QJsonDocument::fromJson(r.out).object()["boards"].toArray();
    const QJsonArray second = boards[1].toObject()["eventList"].toArray();
    ASSERT_EQ(second.size(), 2);
    const QJsonObject picture = second[0].toObject();
    EXPECT_EQ(picture["kind"].toInt(), 14);
    EXPECT_EQ(picture["width"].toInt(), 1000);
    EXPECT_EQ(picture["height"].toInt(), 750);
    EXPECT_EQ(picture["picture"].toArray(), (QJsonArray{64, 48}));
    const QJsonObject marker = second[1].toObject();
    EXPECT_EQ(marker["kind"].toInt(), 12);
    EXPECT_FALSE(marker.contains("width"));
    EXPECT_TRUE(marker["picture"].isNull());
    const QJsonObject first = boards[0].toObject()["eventList"].toArray()[0].toObject();
    EXPECT_EQ(first.keys(), (QStringList{"color", "frame", "kind", "phase", "picture", "x", "y"}));
    EXPECT_TRUE(r.out.contains(R"({"frame":2,"x":200,"y":700,"color":4,"kind":1,"phase":1,"picture":null})"));
}

TEST(Cli, ConvertTurnsOlderEightBitSoundIntoTheCurrentForm)
{
    QTemporaryDir dir;
    QByteArray old = hex("20dd7a00" "00010000" "01000000" "00000000" "01000000");
    old.append(QByteArray(2205, char(0x80)));
    old.append(hex("0000"));
    QFile in(dir.filePath("old.lec"));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(old);
    in.close();

    const CliRun r = cli({"convert", in.fileName(), dir.filePath("new.lec")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile out(dir.filePath("new.lec"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray converted = out.readAll();
    ASSERT_EQ(converted.size(), 20 + 4410 + 2);
    EXPECT_EQ(converted.mid(16, 4), hex("ffffffff"));
    EXPECT_EQ(converted.mid(20, 4), hex("00400040"));  // 0x80 << 7 = 16384
}

// The tool run by a shell with arguments of those bytes: QProcess would pass
// them through Qt's conversion, which loses what is not UTF-8.
CliRun cliWithBytes(const QList<QByteArray>& args)
{
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray& a : args) {
        script += QStringLiteral(" \"$(printf '");
        for (const char c : a)
            script += QStringLiteral("\\%1").arg(static_cast<unsigned char>(c), 3, 8, QLatin1Char('0'));
        script += QStringLiteral("')\"");
    }
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(MIRVANE_CLI)});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(Cli, FileNamesThatAreNotUtf8AreReadAndWrittenUnderTheirOwnBytes)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    for (const QByteArray& name : {QByteArray("in\xff.lec"), QByteArray("caf\xe9.lec")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray out = folder + "out-" + name;
        const CliRun convert = cliWithBytes({"convert", MIRVANE_SAMPLE, out});
        ASSERT_EQ(convert.exitCode, 0) << convert.err.toStdString();
        const CliRun info = cliWithBytes({"info", out});
        ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
        EXPECT_TRUE(info.out.startsWith(R"({"boardCount":2,"chunks":40,)")) << info.out.toStdString();
        struct stat st {};
        EXPECT_EQ(::stat(out.constData(), &st), 0);
        // A missing one is named in the message as it was given.
        const CliRun missing = cliWithBytes({"info", folder + "none-" + name});
        EXPECT_EQ(missing.exitCode, 2);
        EXPECT_TRUE(missing.err.contains("none-" + name)) << missing.err.toStdString();
        // Every other output is written, and listed, under the bytes it was given.
        const QByteArray images = folder + "images-" + name;
        const QByteArray handout = images + "/handout-" + name + ".pdf";
        const CliRun made = cliWithBytes({"images", out, images, "--pdf", handout});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        const QByteArray board = images + "/out-" + name.chopped(4) + " - Board 1.png";
        EXPECT_TRUE(made.out.contains(board + '\n')) << made.out.toStdString();
        const QByteArray movie = folder + "movie-" + name + ".swf";
        const QByteArray picture = folder + "board-" + name + ".png";
        ASSERT_EQ(cliWithBytes({"export", out, movie}).exitCode, 0);
        ASSERT_EQ(cliWithBytes({"render", out, "--board", "1", picture}).exitCode, 0);
        for (const QByteArray& written : {board, handout, movie, picture})
            EXPECT_EQ(::stat(written.constData(), &st), 0) << written.toHex().toStdString();
        // QTemporaryDir cannot name them to remove them.
        for (const QByteArray& written : {board, images + "/out-" + name.chopped(4) + " - Board 2.png", handout})
            ::unlink(written.constData());
        ::rmdir(images.constData());
        for (const QByteArray& written : {out, movie, picture})
            ::unlink(written.constData());
    }
}

TEST(Cli, ExitCodesSeparateUsageErrorsFromBadInput)
{
    QTemporaryDir dir;
    QFile bad(dir.filePath("bad.lec"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(hex("20dd7a00" "00010000" "05000000" "00000000"));
    bad.close();

    const QString pipe = dir.filePath("pipe.lec");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{}, 1, "no command"},
        {{"paint"}, 1, "unknown command"},
        {{"info"}, 1, "needs a lecture file"},
        {{"info", "--frames", MIRVANE_SAMPLE}, 1, "unknown option"},
        {{"convert", MIRVANE_SAMPLE}, 1, "convert takes"},
        {{"info", dir.filePath("none.lec")}, 2, "Could not open"},
        {{"info", bad.fileName()}, 2, "bad.lec: damaged: ends inside board 2"},
        {{"info", MIRVANE_CLI}, 2, "not a Mirvane lecture"},
        // A pipe would wait for a writer for ever, a folder has nothing to read.
        {{"info", pipe}, 2, "pipe.lec: it is not a regular file"},
        {{"convert", pipe, dir.filePath("p.lec")}, 2, "pipe.lec: it is not a regular file"},
        {{"info", dir.path()}, 2, "it is not a regular file"},
        {{"convert", MIRVANE_SAMPLE, dir.filePath("no/such/dir/x.lec")}, 2, "Could not save"},
        {{"render", MIRVANE_SAMPLE, dir.filePath("x.png")}, 1, "needs --board"},
        {{"render", MIRVANE_SAMPLE, "--board", "0"}, 1, "needs a lecture file and an output file"},
        {{"render", MIRVANE_SAMPLE, "--board"}, 1, "--board needs a value"},
        {{"render", MIRVANE_SAMPLE, "--board", "one", dir.filePath("x.png")}, 1, "--board takes"},
        {{"render", MIRVANE_SAMPLE, "--board", "0", "--frame", "-3", dir.filePath("x.png")}, 1, "--frame takes"},
        {{"render", MIRVANE_SAMPLE, "--board", "0", "--size", "12x", dir.filePath("x.png")}, 1, "--size takes"},
        {{"render", MIRVANE_SAMPLE, "--board", "0", "--size", "0x10", dir.filePath("x.png")}, 1, "--size takes"},
        {{"render", MIRVANE_SAMPLE, "--board", "0", "--size", "99999x10", dir.filePath("x.png")}, 1, "--size takes"},
        {{"render", MIRVANE_SAMPLE, "--board", "0", "--zoom", dir.filePath("x.png")}, 1, "unknown option"},
        {{"render", MIRVANE_SAMPLE, "--board", "2", dir.filePath("x.png")}, 2, "has no board 2 (boards 0 to 1)"},
        {{"render", bad.fileName(), "--board", "0", dir.filePath("x.png")}, 2, "damaged"},
        {{"render", MIRVANE_SAMPLE, "--board", "0", dir.filePath("no/such/dir/x.png")}, 2, "Could not write"},
        {{"export", MIRVANE_SAMPLE}, 1, "export takes a lecture file and an output file"},
        {{"export", MIRVANE_SAMPLE, dir.filePath("a.swf"), dir.filePath("b.swf")}, 1, "export takes"},
        {{"export", "--fast", MIRVANE_SAMPLE, dir.filePath("a.swf")}, 1, "unknown option"},
        {{"export", MIRVANE_SAMPLE, dir.filePath("a.swf"), "--jobs"}, 1, "--jobs needs a value"},
        {{"export", "--jobs", "0", MIRVANE_SAMPLE, dir.filePath("a.swf")}, 1, "--jobs takes"},
        {{"export", "--jobs", "many", MIRVANE_SAMPLE, dir.filePath("a.swf")}, 1, "--jobs takes"},
        {{"export", dir.filePath("none.lec"), dir.filePath("a.swf")}, 2, "Could not open"},
        {{"export", bad.fileName(), dir.filePath("a.swf")}, 2, "damaged"},
        {{"export", MIRVANE_SAMPLE, dir.filePath("no/such/dir/a.swf")}, 2, "Could not write"},
        {{"export", MIRVANE_SAMPLE, dir.filePath("a.bin")}, 1, "cannot tell the format from the name"},
        {{"export", "--format", "gif", MIRVANE_SAMPLE, dir.filePath("a.swf")}, 1, "--format takes swf"},
        {{"export", MIRVANE_SAMPLE, dir.filePath("a.swf"), "--size"}, 1, "--size needs a value"},
        {{"record", dir.filePath("r.lec")}, 1, "needs --seconds"},
        {{"record", "--seconds", "2"}, 1, "needs an output file"},
        {{"record", dir.filePath("r.lec"), "--seconds"}, 1, "needs a number"},
        {{"record", dir.filePath("r.lec"), "--seconds", "-1"}, 1, "from 0 to 7200"},
        {{"record", dir.filePath("r.lec"), "--seconds", "ten"}, 1, "from 0 to 7200"},
        {{"record", "a.lec", "b.lec", "--seconds", "1"}, 1, "one output file"},
        {{"play"}, 1, "needs a lecture file"},
        {{"play", MIRVANE_SAMPLE, "--board"}, 1, "--board takes"},
        {{"play", MIRVANE_SAMPLE, "--board", "100"}, 1, "--board takes"},
        {{"play", MIRVANE_SAMPLE, "--speed", "2"}, 1, "unknown option"},
        {{"play", dir.filePath("none.lec")}, 2, "Could not open"},
        {{"play", bad.fileName()}, 2, "damaged"},
        {{"play", MIRVANE_SAMPLE, "--board", "2"}, 2, "has no board 2 (boards 0 to 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = cli(c.args, QProcessEnvironment::systemEnvironment(), 10000);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

TEST(Cli, ExportWritesTheLectureAsAFlashMovieQuietlyWhenStderrIsNoTerminal)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("sample.swf");
    const CliRun r = cli({"export", MIRVANE_SAMPLE, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    QFile movie(out);
    ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
    const QByteArray bytes = movie.readAll();
    ASSERT_GT(bytes.size(), 21);
    EXPECT_EQ(bytes.left(4), QByteArray("FWS\x04", 4));
    const auto u32 = [&](int at) {
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16 |
               quint32(quint8(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(u32(4), quint32(bytes.size()));
    // Boards of 30 and 10 frames: 31 + 30 between them + 11.
    EXPECT_EQ(quint8(bytes[19]) | quint8(bytes[20]) << 8, 72);
    EXPECT_EQ(bytes.right(2), QByteArray("\0\0", 2));
}

// One job gives the same movie every time; more jobs the same frames.
TEST(Cli, ExportTakesTheNumberOfJobs)
{
    QTemporaryDir dir;
    QByteArray movies[3];
    const char* jobs[3] = {"1", "1", "3"};
    for (int i = 0; i < 3; ++i) {
        const QString out = dir.filePath(QStringLiteral("m%1.swf").arg(i));
        const CliRun r = cli({"export", "--jobs", jobs[i], MIRVANE_SAMPLE, out});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile movie(out);
        ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
        movies[i] = movie.readAll();
    }
    EXPECT_EQ(movies[0], movies[1]);
    ASSERT_GT(movies[2].size(), 21);
    EXPECT_EQ(movies[2].mid(19, 2), movies[0].mid(19, 2));  // the frame count
}

TEST(Cli, ExportNeverWritesTheMovieOverItsLecture)
{
    QTemporaryDir dir;
    const QString lecture = dir.filePath("talk.lec");
    ASSERT_TRUE(QFile::copy(MIRVANE_SAMPLE, lecture));
    const QByteArray before = [&] {
        QFile f(lecture);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const CliRun r = cli({"export", lecture, dir.filePath("./talk.lec")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("will not write the export over the lecture")) << r.err.toStdString();
    QFile after(lecture);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

// Renders board `board` of the sample lecture and returns the written picture.
QImage render(const QTemporaryDir& dir, const QStringList& options)
{
    const QString out = dir.filePath("board.png");
    QFile::remove(out);
    const CliRun r = cli(QStringList{"render", MIRVANE_SAMPLE} + options + QStringList{out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    return QImage(out);
}

QRgb rgbAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xffffff; }

TEST(Cli, RenderDrawsTheBoardAtItsEndInTheFitMapping)
{
    QTemporaryDir dir;
    const QImage first = render(dir, {"--board", "0"});
    ASSERT_EQ(first.size(), QSize(1000, 750));
    EXPECT_EQ(rgbAt(first, 500, 600), 0xff0000u);  // the red line at board y 1200
    EXPECT_EQ(rgbAt(first, 96, 600), 0xffffffu);
    EXPECT_EQ(rgbAt(first, 649, 200), 0x00d200u);  // the thick green circle's right edge
    EXPECT_EQ(rgbAt(first, 500, 200), 0xffffffu);
    EXPECT_EQ(rgbAt(first, 100, 350), 0x0000fau);  // the blue stroke's first point

    const QImage second = render(dir, {"--board", "1", "--size", "400x300"});
    ASSERT_EQ(second.size(), QSize(400, 300));
    // The 64 x 48 picture stretched over board (500, 400) to (1500, 1150): pixels (100, 80) to (300, 230).
    EXPECT_EQ(rgbAt(second, 100, 80), qRgb(0, 0, 160) & 0xffffffu);
    EXPECT_EQ(rgbAt(second, 299, 229), qRgb(63 * 4, 47 * 5, 160) & 0xffffffu);
    EXPECT_EQ(rgbAt(second, 99, 80), 0xffffffu);
    EXPECT_EQ(rgbAt(second, 300, 229), 0xffffffu);
    EXPECT_EQ(rgbAt(second, 299, 230), 0xffffffu);
}

// The same board smoothed and in whole pixels: --no-antialias draws only the
// palette's colours, and the smoothed strokes lie over the whole-pixel ones.
TEST(Cli, RenderSmoothsStrokesOnTheirWholePixelLinesUnlessToldNot)
{
    QTemporaryDir dir;
    const QImage whole = render(dir, {"--board", "0", "--no-antialias"}).convertToFormat(QImage::Format_RGB32);
    const QImage smooth = render(dir, {"--board", "0"}).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(whole.size(), QSize(1000, 750));
    ASSERT_EQ(smooth.size(), whole.size());
    const auto inkedNear = [](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p(x + dx, y + dy);
                if (image.rect().contains(p) && rgbAt(image, p.x(), p.y()) != 0xffffffu)
                    return true;
            }
        return false;
    };
    std::set<QRgb> wholeColours;
    std::set<QRgb> smoothColours;
    int wholeInk = 0;
    int strayInk = 0;     // smoothed ink a pixel or more away from any whole-pixel ink
    int missingInk = 0;   // whole-pixel ink with no smoothed ink there
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            wholeColours.insert(rgbAt(whole, x, y));
            smoothColours.insert(rgbAt(smooth, x, y));
            const bool w = rgbAt(whole, x, y) != 0xffffffu;
            wholeInk += w ? 1 : 0;
            if (rgbAt(smooth, x, y) != 0xffffffu && !inkedNear(whole, x, y))
                ++strayInk;
            if (w && !inkedNear(smooth, x, y))
                ++missingInk;
        }
    // White and the pens the board uses, at most the palette's ten colours; smoothed edges add shades.
    EXPECT_LE(wholeColours.size(), 10u) << "whole pixels only";
    EXPECT_GT(smoothColours.size(), 20u);
    EXPECT_GT(wholeInk, 1000);
    EXPECT_NE(smooth, whole) << "smoothed by default";
    EXPECT_EQ(strayInk, 0);
    EXPECT_EQ(missingInk, 0);
    // The whole-pixel picture is today's: the spots the other render test checks.
    EXPECT_EQ(rgbAt(whole, 500, 600), 0xff0000u);
    EXPECT_EQ(rgbAt(whole, 649, 200), 0x00d200u);
}

TEST(Cli, RenderStopsAtTheGivenFrame)
{
    QTemporaryDir dir;
    // The stroke is drawn over frames 2 to 18, the line at 22, the circle at 25.
    const QImage early = render(dir, {"--board", "0", "--frame", "20"});
    EXPECT_EQ(rgbAt(early, 100, 350), 0x0000fau);
    EXPECT_EQ(rgbAt(early, 500, 600), 0xffffffu);
    EXPECT_EQ(rgbAt(early, 649, 200), 0xffffffu);
    const QImage start = render(dir, {"--board", "0", "--frame", "0"});
    bool white = true;
    for (int y = 0; y < start.height(); ++y)
        for (int x = 0; x < start.width(); ++x)
            white = white && rgbAt(start, x, y) == 0xffffffu;
    EXPECT_TRUE(white);
}

// An environment in which the sound library finds no device at all: ALSA
// knows only the pulse plugin, and no sound server listens where it looks.
QProcessEnvironment withoutSoundDevice(const QTemporaryDir& dir)
{
    QFile alsa(dir.filePath("asound.conf"));
    EXPECT_TRUE(alsa.open(QIODevice::WriteOnly));
    alsa.write("pcm.!default { type pulse }\nctl.!default { type pulse }\n");
    alsa.close();
    QFile client(dir.filePath("client.conf"));
    EXPECT_TRUE(client.open(QIODevice::WriteOnly));
    client.write("autospawn = no\n");
    client.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIRVANE_AUDIO", "portaudio");
    env.insert("ALSA_CONFIG_PATH", alsa.fileName());
    env.insert("PULSE_SERVER", "unix:" + dir.filePath("nobody-listens"));
    env.insert("PULSE_CLIENTCONFIG", client.fileName());
    env.insert("JACK_NO_START_SERVER", "1");
    return env;
}

QProcessEnvironment withBackend(const char* name)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIRVANE_AUDIO", name);
    return env;
}

// A mistyped backend is refused before anything starts, by both programs,
// with the choices; an empty value means the default choice.
TEST(Cli, AnUnknownSoundBackendIsRefusedAtStartWithTheChoices)
{
    QProcessEnvironment env = withBackend("pluse");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const char* programs[] = {MIRVANE_CLI, MIRVANE_APP};
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QString::fromLocal8Bit(program), {QStringLiteral("info"), QStringLiteral(MIRVANE_SAMPLE)});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 1);
        const QByteArray err = p.readAllStandardError();
        EXPECT_TRUE(err.contains("MIRVANE_AUDIO=pluse: unknown sound backend; use pulse, portaudio, simulated or none"))
            << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
    const CliRun info = cli({"info", MIRVANE_SAMPLE}, withBackend(""));
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
}

// A sound library that finds no device, and sound switched off, look the same.
TEST(Cli, WithoutASoundDeviceRecordAndPlaySaySoAndWriteNothing)
{
    QTemporaryDir dir;
    const QProcessEnvironment environments[] = {withoutSoundDevice(dir), withBackend("none")};
    for (const QProcessEnvironment& env : environments) {
        SCOPED_TRACE(env.value("MIRVANE_AUDIO").toStdString());
        const CliRun rec = cli({"record", dir.filePath("r.lec"), "--seconds", "5"}, env);
        EXPECT_EQ(rec.exitCode, 2);
        EXPECT_TRUE(rec.err.contains("No microphone: no sound device")) << rec.err.toStdString();
        // Our one line, not the sound libraries' search for devices.
        EXPECT_EQ(rec.err.count('\n'), 1) << rec.err.toStdString();
        EXPECT_TRUE(rec.out.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath("r.lec")));

        const CliRun play = cli({"play", MIRVANE_SAMPLE}, env);
        EXPECT_EQ(play.exitCode, 2);
        EXPECT_TRUE(play.err.contains("no sound device")) << play.err.toStdString();
    }
}

// The sound systems come with the sound module from lib/mirvane: a tool
// without it has no sound device, and says why besides.
TEST(Cli, WithoutTheSoundModuleRecordSaysThereIsNoDeviceAndWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lonely/bin")));
    const QString lonely = dir.filePath(QStringLiteral("lonely/bin/mirvane-cli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MIRVANE_CLI), lonely));
    for (const char* backend : {"pulse", "portaudio", ""}) {
        SCOPED_TRACE(backend);
        QProcess p;
        p.setProcessEnvironment(withBackend(backend));
        p.start(lonely, {QStringLiteral("record"), dir.filePath(QStringLiteral("r.lec")), QStringLiteral("--seconds"),
                         QStringLiteral("5")});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 2);
        const QByteArray err = p.readAllStandardError();
        EXPECT_TRUE(err.contains("No microphone: no sound device")) << err.toStdString();
        EXPECT_TRUE(err.contains("mirvane_sound")) << err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("r.lec"))));
    }
}

// The simulated device keeps time like a sound card: what it records is saved
// as the lecture's sound, one frame per chunk.
TEST(Cli, RecordThroughTheSimulatedDeviceSavesItsSound)
{
    QTemporaryDir dir;
    const CliRun rec = cli({"record", dir.filePath("r.lec"), "--seconds", "1"}, withBackend("simulated"));
    ASSERT_EQ(rec.exitCode, 0) << rec.err.toStdString();
    const QByteArray frames = rec.out.split(' ').value(0);
    EXPECT_EQ(rec.out, frames + " frames\n");
    EXPECT_GT(frames.toInt(), 0);
    const CliRun info = cli({"info", dir.filePath("r.lec")});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QByteArray(R"("chunks":)" + frames + ","))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QByteArray(R"("frames":)" + frames + ","))) << info.out.toStdString();
}

// A muted microphone is told once, after 3 s of nothing but zeros; the
// recording goes on and is saved all the same.
TEST(Cli, RecordTellsOnceThatTheMicrophoneIsSilent)
{
    QTemporaryDir dir;
    QProcessEnvironment muted = withBackend("simulated");
    muted.insert("MIRVANE_SIMULATED_INPUT", "silence");
    struct Case {
        const char* seconds;
        int warnings;
    };
    for (const Case& c : {Case{"2", 0}, Case{"5", 1}}) {
        SCOPED_TRACE(c.seconds);
        const QString out = dir.filePath(QStringLiteral("muted%1.lec").arg(c.seconds));
        const CliRun rec = cli({"record", out, "--seconds", c.seconds}, muted);
        ASSERT_EQ(rec.exitCode, 0) << rec.err.toStdString();
        EXPECT_EQ(rec.err.count("Microphone silent"), c.warnings) << rec.err.toStdString();
        EXPECT_EQ(rec.err.count('\n'), c.warnings) << rec.err.toStdString();
        EXPECT_TRUE(rec.out.endsWith(" frames\n")) << rec.out.toStdString();
        EXPECT_TRUE(QFileInfo(out).isFile());
    }
}

bool isFifo(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool isCharacterDevice(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// An hour must never go to a place that cannot take it: the output is looked
// at before the first chunk, and refused at once. The device records, so a
// refusal that came only at the end would take the bounded wait.
TEST(Cli, RecordRefusesAnOutputItCouldNotSaveBeforeItRecords)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.lec");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Our own device node where we may make one (as root); else the system's.
    const QString node = dir.filePath("full");
    const bool ownDevice = ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0;
    const QString device = ownDevice ? node : QStringLiteral("/dev/full");
    const QString link = dir.filePath("device.lec");
    ASSERT_TRUE(QFile::link(device, link));

    struct Case {
        QString out;
        const char* message;
    };
    const Case cases[] = {
        {dir.filePath("no/such/folder/talk.lec"), "the folder"},
        {dir.path(), "it is a folder, not a regular file"},
        {fifo, "it is not a regular file"},
        {link, "it is not a regular file"},
        {QStringLiteral("/dev/full"), "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        const CliRun rec = cli({"record", c.out, "--seconds", "7200"}, withBackend("simulated"));
        EXPECT_EQ(rec.exitCode, 2);
        EXPECT_TRUE(rec.err.contains(QByteArray("Could not save ") + QFileInfo(c.out).fileName().toLocal8Bit() + ": " + c.message))
            << rec.err.toStdString();
        EXPECT_TRUE(rec.err.contains("nothing was recorded")) << rec.err.toStdString();
        EXPECT_TRUE(rec.out.isEmpty());
    }
    EXPECT_TRUE(isFifo(fifo));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(isCharacterDevice(device));
    EXPECT_TRUE(isCharacterDevice(QStringLiteral("/dev/full")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no")));
}

// Convert saves the same way: nothing but a regular file is replaced.
TEST(Cli, ConvertRefusesToReplaceSomethingThatIsNotARegularFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.lec");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const CliRun r = cli({"convert", MIRVANE_SAMPLE, fifo});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("is not a regular file")) << r.err.toStdString();
    EXPECT_TRUE(isFifo(fifo));
}

TEST(Cli, PlayingABoardWithoutSoundEndsAtOnceWithoutADevice)
{
    QTemporaryDir dir;
    const CliRun rec = cli({"record", dir.filePath("empty.lec"), "--seconds", "0"}, withBackend("simulated"));
    ASSERT_EQ(rec.exitCode, 0) << rec.err.toStdString();
    // No device could open here, so reaching the end shows none was asked for.
    const CliRun play = cli({"play", dir.filePath("empty.lec")}, withoutSoundDevice(dir));
    EXPECT_EQ(play.exitCode, 0) << play.err.toStdString();
    EXPECT_EQ(play.out, "0.0 / 0.0\n");
}

// The exit code and the peak resident memory, in kB, of one run of the tool
// whose output goes nowhere.
std::pair<int, long> peakOfRun(const QStringList& args, QByteArray* err)
{
    QTemporaryDir dir;
    const QByteArray errFile = QFile::encodeName(dir.filePath("err"));
    std::vector<QByteArray> argv8{QByteArray(MIRVANE_CLI)};
    for (const QString& a : args)
        argv8.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errFile.constData(), O_WRONLY | O_CREAT, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, MIRVANE_CLI, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    struct rusage usage {};
    EXPECT_EQ(::wait4(pid, &status, 0, &usage), pid);
    QFile e(dir.filePath("err"));
    if (err && e.open(QIODevice::ReadOnly))
        *err = e.readAll();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// 66000 chunks of board 0, some 291 MB of samples as a hole in the file: too
// long for a Flash movie. Commands that only draw or describe the boards,
// and an export that refuses the movie, must not hold those samples.
TEST(Cli, CommandsThatDoNotSoundTheLectureLeaveItsSamplesInTheFile)
{
    QTemporaryDir dir;
    const QString lecture = dir.filePath("long.lec");
    constexpr qint64 chunks = 66000;
    {
        QFile f(lecture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::int32_t head[] = {8052000, 256, 1, 0, -static_cast<std::int32_t>(chunks)};
        f.write(reinterpret_cast<const char*>(head), sizeof head);
        ASSERT_TRUE(f.resize(static_cast<qint64>(sizeof head) + chunks * (4410 + 2)));
    }
    const long soundKb = chunks * 4410 / 1024;
    struct Row {
        QStringList args;
        int exitCode;
        const char* says;
    };
    const Row rows[] = {
        {{"info", lecture}, 0, ""},
        {{"images", lecture, dir.filePath("pictures")}, 0, ""},
        {{"render", lecture, "--board", "0", "--size", "100x75", dir.filePath("board.png")}, 0, ""},
        {{"export", lecture, dir.filePath("long.swf")}, 2, "too long for a Flash movie: it would have 66001 frames"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(QLatin1Char(' ')).toStdString());
        QByteArray err;
        const auto [code, peakKb] = peakOfRun(row.args, &err);
        EXPECT_EQ(code, row.exitCode) << err.toStdString();
        EXPECT_TRUE(err.contains(row.says)) << err.toStdString();
        EXPECT_LT(peakKb, soundKb / 2);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("long.swf")));
}

}  // namespace
