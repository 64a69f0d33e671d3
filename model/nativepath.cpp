/*
 * Converts file names between the system's bytes and QString, and looks at, makes and opens files
 * by those bytes. fileNameFromNative and nativeFileName are a pair: the first hides a byte that is
 * not valid UTF-8 in a lone surrogate, the second brings it back. Functions given a QString go
 * through nativeFileName before they ask the system, while linkTargetOf and folderOf stay with
 * bytes throughout. openForReading rests on openPlainFile and reads its reason from errno, so
 * nothing may disturb errno between the two.
 */
#include "model/nativepath.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvane {

namespace {

// Byte 0xE9 becomes U+DCE9. Bytes below 0x80 are valid by themselves and are not escaped, so only
// the upper half of this range is used.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path's links

// The length of the valid UTF-8 sequence at the start of s, or 0.
qsizetype validSequenceLength(QByteArrayView s)
{
    const auto b = [&s](qsizetype i) { return static_cast<unsigned char>(s[i]); };
    const auto continuation = [&](qsizetype i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    // Reads the first byte unchecked, so s must not be empty.
    const unsigned char lead = b(0);
    if (lead < 0x80)
        return 1;
    // The range starts at C2 because C0 and C1 could only begin overlong forms of ASCII
    // characters.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        // Overlong forms and the surrogates themselves are not valid.
        if ((lead == 0xE0 && b(1) < 0xA0) || (lead == 0xED && b(1) >= 0xA0))
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        // F0 followed by less than 90 would be an overlong form, and F4 followed by 90 or more
        // would lie beyond U+10FFFF, the last code point.
        if ((lead == 0xF0 && b(1) < 0x90) || (lead == 0xF4 && b(1) >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

QString systemMessage(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

QString fileNameFromNative(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype start = 0;  // of the valid run not yet decoded
    qsizetype i = 0;
    const auto flush = [&] {
        if (i > start)
            name += QString::fromUtf8(bytes.sliced(start, i - start));
    };
    while (i < bytes.size()) {
        const qsizetype n = validSequenceLength(bytes.sliced(i));
        if (n > 0) {
            i += n;
            continue;
        }
        // The valid run before the bad byte must go out first to keep the order: the bytes 61 FF
        // 62 give "a", U+DCFF, "b".
        flush();
        name += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
        start = ++i;
    }
    flush();
    return name;
}

QByteArray nativeFileName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool escaped = c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
        // A low surrogate that follows a high one is half of a real character.
        if (!escaped || (i > 0 && name.at(i - 1).isHighSurrogate()))
            continue;
        // Adds the ordinary text since the last escape; between two escapes in a row it is empty.
        bytes += name.sliced(start, i - start).toUtf8();
        bytes += static_cast<char>(c - kEscapeBase);
        start = i + 1;
    }
    bytes += name.sliced(start).toUtf8();
    return bytes;
}

QByteArray linkTargetOf(const QByteArray& name)
{
    QByteArray current = name;
    for (int links = 0; links < kMaxLinks; ++links) {
        struct stat st {};
        // A failing lstat ends the walk as well, which is how a dangling link yields the missing
        // name it points at.
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (n <= 0)
            return current;
        // readlink gives a length and no closing zero, so the array is cut to what was filled in.
        target.truncate(n);
        // A relative link points from the folder that holds it.
        current = target.startsWith('/') ? target : folderOf(current) + '/' + target;
    }
    // Reached after kMaxLinks links, as in a loop of links; the name got to by then is returned,
    // still a link perhaps.
    return current;
}

// "/a/b" gives "/a", "/b" gives "/", and "b" gives ".".
QByteArray folderOf(const QByteArray& name)
{
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return name.left(slash);
}

bool isFolder(const QString& name)
{
    struct stat st {};
    return ::stat(nativeFileName(name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const QString& name)
{
    struct stat st {};
    return ::stat(nativeFileName(name).constData(), &st) == 0;
}

bool makeFolders(const QString& name, QString* error)
{
    const QByteArray path = nativeFileName(name);
    // Cuts the path before each slash and at its end: "/a/b" tries "/a", then "/a/b". Starting at
    // 1 keeps a leading slash from giving an empty part.
    for (qsizetype end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/')
            continue;
        const QByteArray part = path.left(end);
        // Made meanwhile by someone else counts as made.
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) {
            *error = systemMessage(errno);
            return false;
        }
    }
    // mkdir reports EEXIST for a plain file of that name too, so only this check proves that a
    // folder is there. An empty name also fails here.
    if (!isFolder(name)) {
        *error = systemMessage(ENOTDIR);
        return false;
    }
    return true;
}

int openPlainFile(const QString& path, int flags, bool followLinks)
{
    const QByteArray name = nativeFileName(path);
    // Looked at before it is opened: opening a pipe or a device can wait or
    // have effects of its own.
    struct stat st {};
    if ((followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = ENODEV;
        return -1;
    }
    // O_NONBLOCK matters if a pipe has taken the name since the look above: the open then returns
    // at once and the check below refuses it.
    const int fd = ::open(name.constData(), flags | (followLinks ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Something else may have taken its place in between.
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = ENODEV;
        return -1;
    }
    return fd;
}

bool openForReading(QFile& file, const QString& path, QString* error)
{
    const int fd = openPlainFile(path, O_RDONLY, true);
    if (fd < 0) {
        *error = errno == ENODEV ? QCoreApplication::translate("LectureFile", "it is not a regular file")
                                 : systemMessage(errno);
        return false;
    }
    // Once this succeeds the QFile owns the descriptor and closes it; if it fails, the descriptor
    // is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace mirvane
