// The command-line tool on lectures with large, undecodable and hostile
// pictures, each run as its own process so that resource limits can be set
// on it alone.

#include "../model/lecturebytes.h"
#include "../model/picturebytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mirvane {
namespace {

using test::LectureBytes;

constexpr int EVENTKIND_IMAGE = 14;
constexpr int EVENTKIND_ENDMARK = 12;

QByteArray lectureWith(const std::vector<QByteArray>& pictures)
{
    LectureBytes b;
    b.header(1).i32(static_cast<std::int32_t>(pictures.size()) + 1);
    int i = 0;
    for (const QByteArray& p : pictures) {
        b.event(0, 10 * i, 20 * i, 1, EVENTKIND_IMAGE, 1).i32(400).i32(300);
        b.i32(static_cast<std::int32_t>(p.size())).bytes(p);
        ++i;
    }
    return b.event(0, 0, 0, 1, EVENTKIND_ENDMARK, 0).i32(0).data;
}

struct Limits {
    std::optional<rlim_t> addressSpace;
    std::optional<rlim_t> fileSize;
};

struct Outcome {
    bool hung = false;
    bool exited = false;
    int code = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

// A hang is what we look for, so the wait is bounded; the bound is far above
// what any of these runs takes on a loaded machine.
constexpr auto kHangBound = std::chrono::seconds(120);

Outcome runCli(const QStringList& args, const Limits& limits, const QString& outFile, const QString& errFile)
{
    std::vector<std::string> owned{MIRVANE_CLI};
    for (const QString& a : args)
        owned.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& s : owned)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string outPath = outFile.toStdString();
    const std::string errPath = errFile.toStdString();

    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0)
            ::dup2(out, STDOUT_FILENO);
        if (err >= 0)
            ::dup2(err, STDERR_FILENO);
        // The program must ignore SIGXFSZ itself, not inherit that from us.
        ::signal(SIGXFSZ, SIG_DFL);
        if (limits.addressSpace) {
            const rlimit r{*limits.addressSpace, *limits.addressSpace};
            ::setrlimit(RLIMIT_AS, &r);
        }
        if (limits.fileSize) {
            const rlimit r{*limits.fileSize, *limits.fileSize};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome out;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kHangBound;
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            out.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!out.hung && done == child) {
        out.exited = WIFEXITED(status);
        out.code = out.exited ? WEXITSTATUS(status) : -1;
        out.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    const auto slurp = [](const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    };
    out.out = slurp(outFile);
    out.err = slurp(errFile);
    return out;
}

bool underAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

class PictureCliTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return f.fileName();
    }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    Outcome run(const QStringList& args, const Limits& limits = {}) const
    {
        return runCli(args, limits, path("stdout.txt"), path("stderr.txt"));
    }
    QTemporaryDir dir;
};

// A picture part is the file's own bytes, whether we decoded it or not.
TEST_F(PictureCliTest, ConvertKeepsEveryPicturePartByteForByte)
{
    struct Row {
        const char* name;
        QByteArray picture;
        const char* info;
    };
    const Row rows[] = {
        {"8000x6000 photo", test::solidBmp(8000, 6000, 90, 120, 150), "\"picture\":[8000,6000]"},
        {"does not decode", QByteArray("this is no picture at all"), "\"picture\":null"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QByteArray lecture = lectureWith({r.picture});
        write("in.lec", lecture);
        const Outcome convert = run({"convert", path("in.lec"), path("out.lec")});
        ASSERT_TRUE(convert.exited) << convert.err;
        EXPECT_EQ(convert.code, 0) << convert.err;
        const QByteArray out = read("out.lec");
        EXPECT_EQ(out.size(), lecture.size());
        EXPECT_TRUE(out == lecture);
        const Outcome info = run({"info", "--events", path("out.lec")});
        EXPECT_EQ(info.code, 0) << info.err;
        EXPECT_NE(info.out.find(r.info), std::string::npos) << info.out;
        QFile::remove(path("out.lec"));
    }
}

// Pictures of 5700x5700 that take a kilobyte each in the file. Too many for
// the budget are refused at once; fewer, under an address-space limit, run
// out of memory somewhere: either way a message and exit code 2, never a
// crash or a hang.
TEST_F(PictureCliTest, HostilePicturesEndInAMessageNeverACrashOrAHang)
{
    const QByteArray bomb = test::emptyRleBmp(5700, 5700);
    write("150.lec", lectureWith(std::vector<QByteArray>(150, bomb)));
    write("15.lec", lectureWith(std::vector<QByteArray>(15, bomb)));
    write("3.lec", lectureWith(std::vector<QByteArray>(3, bomb)));
    const rlim_t MB = 1 << 20;
    struct Row {
        QStringList args;
        std::optional<rlim_t> addressSpace;
    };
    const std::vector<Row> rows = {
        {{"convert", path("150.lec"), path("out.lec")}, 1024 * MB},
        {{"export", path("150.lec"), path("out.swf")}, 1024 * MB},
        {{"render", path("150.lec"), "--board", "0", path("out.png")}, 1024 * MB},
        {{"convert", path("15.lec"), path("out.lec")}, 1024 * MB},
        {{"export", path("15.lec"), path("out.swf")}, 1024 * MB},
        {{"render", path("15.lec"), "--board", "0", path("out.png")}, 1024 * MB},
        {{"render", path("15.lec"), "--board", "0", "--size", "4000x3000", path("out.png")}, 750 * MB},
        {{"render", path("3.lec"), "--board", "0", "--size", "4000x3000", path("out.png")}, 750 * MB},
        {{"export", path("3.lec"), path("out.swf")}, 600 * MB},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args.join(' ').toStdString() + " under " +
                     (r.addressSpace ? std::to_string(*r.addressSpace / MB) + " MB" : "no limit"));
        Limits limits;
        // AddressSanitizer reserves terabytes of shadow memory, which no
        // address-space limit holds; there the budget alone is tried.
        if (underAddressSanitizer()) {
            if (!r.args[1].endsWith(QLatin1String("150.lec")))
                continue;
        } else {
            limits.addressSpace = r.addressSpace;
        }
        const Outcome o = run(r.args, limits);
        ASSERT_FALSE(o.hung);
        ASSERT_TRUE(o.exited) << "died of signal " << o.signal << ": " << o.err;
        if (r.args[1].endsWith(QLatin1String("150.lec"))) {
            EXPECT_EQ(o.code, 2);
            EXPECT_NE(o.err.find("150.lec: too big to open: its pictures need"), std::string::npos) << o.err;
        } else if (o.code != 0) {
            EXPECT_EQ(o.code, 2) << o.err;
            EXPECT_NE(o.err.find("not enough memory"), std::string::npos) << o.err;
        }
    }
    // Never a file blown up from the kilobytes that came in.
    EXPECT_LE(QFileInfo(path("out.lec")).size(), QFileInfo(path("15.lec")).size());
}

// A file size limit is a full disk to the program: the save fails with the
// usual message and the old file stays.
TEST_F(PictureCliTest, AFileSizeLimitFailsTheSaveWithItsMessageAndKeepsTheOldFile)
{
    write("in.lec", lectureWith({QByteArray(256 * 1024, 'x')}));
    write("out.lec", "previous lecture");
    const Outcome o = run({"convert", path("in.lec"), path("out.lec")}, Limits{std::nullopt, 64 * 1024});
    ASSERT_TRUE(o.exited) << "died of signal " << o.signal;
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("Could not save out.lec: "), std::string::npos) << o.err;
    EXPECT_EQ(read("out.lec"), QByteArray("previous lecture"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"in.lec", "out.lec", "stderr.txt", "stdout.txt"}));
}

}  // namespace
}  // namespace mirvane
