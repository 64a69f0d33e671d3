#include "model/journal/basefile.h"

#include "model/journal/journallock.h"

#include <zlib.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace mirvane::journal {

FileIdentity identifyFile(const QString& path)
{
    FileIdentity id;
    if (path.isEmpty())
        return id;
    // Only a plain file can be a lecture we saved; a pipe would wait for a
    // writer forever and a device could read forever.
    const int fd = openPlainFile(path, O_RDONLY, true);
    if (fd < 0) {
        id.special = errno == ENODEV;
        return id;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return id;
    }
    std::vector<unsigned char> buffer(1 << 20);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return id;
        }
        if (n == 0)
            break;
        crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
    }
    ::close(fd);
    id.exists = true;
    id.size = st.st_size;
    id.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.crc = static_cast<std::uint32_t>(crc);
    return id;
}

}  // namespace mirvane::journal
