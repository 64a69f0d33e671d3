#pragma once

// What identifies the file a journal builds on: a later start recovers onto
// it only if it is still that very file.

#include <QString>

#include <cstdint>

namespace mirvane::journal {

struct FileIdentity {
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;  // modification time, nanoseconds since the epoch
    std::uint32_t crc = 0;     // CRC-32 of the whole file
    bool special = false;      // something other than a plain file is there

    bool operator==(const FileIdentity&) const = default;
};

// Reads the whole file for its checksum; a worker's or a recovery's job, never
// the interface thread's. A file that cannot be read does not exist here.
FileIdentity identifyFile(const QString& path);

}  // namespace mirvane::journal
