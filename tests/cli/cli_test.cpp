#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CliRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

CliRun cli(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MIRVANE_CLI), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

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

TEST(Cli, ExitCodesSeparateUsageErrorsFromBadInput)
{
    QTemporaryDir dir;
    QFile bad(dir.filePath("bad.lec"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(hex("20dd7a00" "00010000" "05000000" "00000000"));
    bad.close();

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
        {{"convert", MIRVANE_SAMPLE, dir.filePath("no/such/dir/x.lec")}, 2, "Could not save"},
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
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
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

TEST(Cli, WithoutASoundDeviceRecordAndPlaySaySoAndWriteNothing)
{
    QTemporaryDir dir;
    const QProcessEnvironment env = withoutSoundDevice(dir);
    const CliRun rec = cli({"record", dir.filePath("r.lec"), "--seconds", "5"}, env);
    EXPECT_EQ(rec.exitCode, 2);
    EXPECT_TRUE(rec.err.contains("no sound device")) << rec.err.toStdString();
    EXPECT_TRUE(rec.out.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("r.lec")));

    const CliRun play = cli({"play", MIRVANE_SAMPLE}, env);
    EXPECT_EQ(play.exitCode, 2);
    EXPECT_TRUE(play.err.contains("no sound device")) << play.err.toStdString();
}

QProcessEnvironment soundOff()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIRVANE_AUDIO", "none");
    return env;
}

// With sound switched off the device opens but never delivers: the lecture is
// still made and saved, with no sound in it.
TEST(Cli, RecordWithSoundOffSavesALectureWithoutSound)
{
    QTemporaryDir dir;
    const CliRun rec = cli({"record", dir.filePath("r.lec"), "--seconds", "0.2"}, soundOff());
    ASSERT_EQ(rec.exitCode, 0) << rec.err.toStdString();
    EXPECT_EQ(rec.out, "0 frames\n");
    const CliRun info = cli({"info", dir.filePath("r.lec")});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_EQ(info.out, R"({"boardCount":1,"chunks":0,"boards":[{"index":0,"events":0,"frames":0,"pictures":0}]})" "\n");
}

TEST(Cli, PlayingABoardWithoutSoundEndsAtOnceWithoutADevice)
{
    QTemporaryDir dir;
    const CliRun rec = cli({"record", dir.filePath("empty.lec"), "--seconds", "0"}, soundOff());
    ASSERT_EQ(rec.exitCode, 0) << rec.err.toStdString();
    // No device could open here, so reaching the end shows none was asked for.
    const CliRun play = cli({"play", dir.filePath("empty.lec")}, withoutSoundDevice(dir));
    EXPECT_EQ(play.exitCode, 0) << play.err.toStdString();
    EXPECT_EQ(play.out, "0.0 / 0.0\n");
}

}  // namespace
