// The part file every output is written through: what a killed writer
// leaves is swept by the next write to that name, a live writer's part never
// is, a replaced file keeps its permission bits, and a failed write keeps the
// old file and says why.

#include "model/partfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mirvane {
namespace {

class PartFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QStringList parts() const { return QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden); }

    // What the parts hold: writers forked from one process may pick the same names.
    QSet<QByteArray> partContents() const
    {
        QSet<QByteArray> contents;
        for (const QString& p : parts())
            contents.insert(read(dir.filePath(p)));
        return contents;
    }

    void write(const QString& file, const QByteArray& bytes) const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QByteArray read(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

// A writer in a process of its own, started on a part of target: it is killed
// mid-write, or it lives on until told through its pipe to end.
struct ChildWriter {
    pid_t pid = -1;
    int tell = -1;  // closing it ends a live writer

    static ChildWriter start(const QString& target, const QByteArray& words, bool killed)
    {
        int ready[2];
        int wait[2];
        if (::pipe(ready) != 0 || ::pipe(wait) != 0)
            return {};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(wait[1]);
            PartFile part(target);
            if (!part.create() || part.write(words) != words.size() || !part.flush())
                ::_exit(1);
            if (killed)
                ::raise(SIGKILL);
            char c = 0;
            (void)::write(ready[1], "r", 1);
            (void)::read(wait[0], &c, 1);
            part.discard();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(wait[0]);
        char c = 0;
        // A live writer says when its part is made; a killed one never does.
        (void)::read(ready[0], &c, 1);
        ::close(ready[0]);
        if (killed) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            ::close(wait[1]);
            return {-1, -1};
        }
        return {pid, wait[1]};
    }

    void end()
    {
        if (pid < 0)
            return;
        ::close(tell);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
};

TEST_F(PartFileTest, TheNextWriteSweepsTheKilledWritersPartsAndKeepsTheLiveOnes)
{
    const QString target = path("movie.mp4");
    write(target, "older");
    // A second killed writer finds the first one's part and sweeps it; the live one stays through both.
    ChildWriter live = ChildWriter::start(target, "live", false);
    ChildWriter::start(target, "first killed", true);
    ASSERT_EQ(partContents(), (QSet<QByteArray>{"live", "first killed"}));
    ChildWriter::start(target, "second killed", true);
    ASSERT_EQ(partContents(), (QSet<QByteArray>{"live", "second killed"}));
    const QStringList before = parts();
    // Parts of other files, and names a part never has, are not ours to take.
    const QStringList others = {".movie.mp4.part", ".movie.mp4.0123abcd.part.x", ".movie.mp.0123abcd.part",
                                ".movie.mp4.0123abcde.part"};
    for (const QString& o : others)
        write(dir.filePath(o), "other");

    PartFile part(target);
    ASSERT_TRUE(part.create()) << part.errorString().toStdString();
    ASSERT_EQ(part.write("new"), 3);
    ASSERT_TRUE(part.commit()) << part.errorString().toStdString();
    EXPECT_EQ(read(target), "new");
    QStringList left = parts();
    for (const QString& o : others)
        EXPECT_TRUE(left.removeOne(o)) << o.toStdString();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(before.contains(left.front()));
    EXPECT_EQ(read(dir.filePath(left.front())), "live");
    live.end();
    EXPECT_EQ(parts().size(), others.size());
}

TEST(PartFileNames, OnlyTheWritersOwnNamesAreParts)
{
    struct Case {
        const char* name;
        bool part;
    };
    const Case cases[] = {
        {".a.png.0123abcd.part", true},  {".a.png.ffffffff.part", true},  {".a.png.0123ABCD.part", false},
        {".a.png.0123abc.part", false},  {".a.png.0123abcde.part", false}, {"a.png.0123abcd.part", false},
        {".b.png.0123abcd.part", false}, {".a.png.0123abcd.parts", false}, {".a.png.0123abcg.part", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartFile::isPartOf(QString::fromLatin1(c.name), QStringLiteral("a.png")), c.part) << c.name;
}

TEST_F(PartFileTest, AReplacedFileKeepsItsPermissionBitsAndANewOneFollowsTheUmask)
{
    std::vector<mode_t> modes{0600, 0640, 0755, 0604};
    // Root may write any file: only the copied bits keep these as they were.
    if (::geteuid() == 0)
        modes.insert(modes.end(), {0444, 0000});
    for (const mode_t mode : modes) {
        const QString target = path("out.png");
        QFile::remove(target);
        write(target, "older");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
        PartFile part(target);
        ASSERT_TRUE(part.create()) << part.errorString().toStdString();
        ASSERT_TRUE(part.commit()) << part.errorString().toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    const mode_t mask = ::umask(022);
    PartFile fresh(path("new.png"));
    ASSERT_TRUE(fresh.create());
    ASSERT_TRUE(fresh.commit());
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("new.png")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0644));
}

// A file size limit fails a write as a full disk does, for root as well; the
// failure shows wherever it happens: in small writes kept in the buffer, at
// the end, or in one large write at once.
TEST_F(PartFileTest, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    constexpr rlim_t LIMIT = 16 * 1024;
    const QString target = path("out.swf");
    for (const int pieces : {20, 1}) {
        write(target, "older");
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit {LIMIT, LIMIT};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            PartFile part(target);
            if (!part.create())
                ::_exit(10);
            const QByteArray piece(static_cast<qsizetype>(LIMIT * 20 / static_cast<rlim_t>(pieces)), 'x');
            for (int i = 0; i < pieces; ++i)
                part.write(piece);
            if (part.commit())
                ::_exit(11);
            // The parent learns what was said from the exit code.
            ::_exit(part.errorString() == QStringLiteral("File too large") ? 0 : 12);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << pieces << " pieces";
        EXPECT_EQ(read(target), "older");
        EXPECT_EQ(parts(), QStringList());
    }
}

}  // namespace
}  // namespace mirvane
