#pragma once

// A private PulseAudio server for one test program: a null sink whose monitor
// is the default source, reached through ALSA's pulse plugin, so PortAudio's
// default devices play into it and record back what was played.

#include <string>
#include <sys/types.h>

namespace mirvane::test {

class SoundServer {
public:
    SoundServer() = default;
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts the server and points this process's ALSA and PulseAudio client
    // at it; call before the first PortAudio device is made. False with
    // why() telling the reason when no server could be started.
    bool start();
    void stop();
    const std::string& why() const { return reason; }

private:
    bool fail(std::string message);

    std::string dir;
    std::string reason;
    pid_t pid = -1;
};

// Makes a temporary directory and returns its path (empty on failure).
std::string makeTempDir();
// Writes text to path; false on failure.
bool writeFile(const std::string& path, const std::string& text);
// An ALSA configuration whose only devices are the pulse plugin's.
std::string alsaPulseConfig();

}  // namespace mirvane::test
