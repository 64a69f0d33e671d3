#include "soundserver.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mirvane::test {

namespace {

std::string findInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string d;
    while (std::getline(dirs, d, ':')) {
        const std::string candidate = d + "/" + name;
        if (!d.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool canConnect(const std::string& socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof(addr.sun_path) - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string makeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mirvane-sound-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

std::string alsaPulseConfig()
{
    return "pcm.!default { type pulse }\n"
           "ctl.!default { type pulse }\n";
}

SoundServer::~SoundServer()
{
    stop();
}

bool SoundServer::fail(std::string message)
{
    reason = std::move(message);
    stop();
    return false;
}

bool SoundServer::start()
{
    const std::string binary = findInPath("pulseaudio");
    if (binary.empty())
        return fail("no pulseaudio binary on PATH");
    dir = makeTempDir();
    if (dir.empty())
        return fail("cannot make a temporary directory");
    const std::string socket = dir + "/native";
    const std::string script = dir + "/server.pa";
    const std::string log = dir + "/server.log";
    // Mono at our own rate, so nothing is resampled between what is played
    // and what the monitor gives back.
    if (!writeFile(script, "load-module module-native-protocol-unix socket=" + socket + " auth-anonymous=1\n"
                           "load-module module-null-sink sink_name=mirvane_null rate=22050 channels=1\n"
                           "set-default-sink mirvane_null\n"
                           "set-default-source mirvane_null.monitor\n")
        || !writeFile(dir + "/client.conf", "autospawn = no\n")
        || !writeFile(dir + "/asound.conf", alsaPulseConfig()))
        return fail("cannot write the server's files in " + dir);

    // The system's ALSA configuration first, ours on top of it: the default
    // devices become the pulse plugin's.
    std::string alsaPath = dir + "/asound.conf";
    if (::access("/usr/share/alsa/alsa.conf", R_OK) == 0)
        alsaPath = "/usr/share/alsa/alsa.conf:" + alsaPath;
    ::setenv("ALSA_CONFIG_PATH", alsaPath.c_str(), 1);
    ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    ::setenv("PULSE_CLIENTCONFIG", (dir + "/client.conf").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::setenv("PULSE_RUNTIME_PATH", (dir + "/runtime").c_str(), 1);
    ::setenv("PULSE_STATE_PATH", (dir + "/state").c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);

    // The server keeps its cookie and state under HOME; give it ours.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0)
            env.emplace_back(*e);
    env.push_back("HOME=" + dir);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {binary, "-n", "--daemonize=no", "--exit-idle-time=-1",
                                     "--disallow-exit", "--use-pid-file=no", "--realtime=no",
                                     "--high-priority=no", "--log-target=stderr", "-F", script};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    pid = ::fork();
    if (pid < 0)
        return fail("fork failed");
    if (pid == 0) {
        // A test that crashes must not leave a server behind that never exits.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }

    // A guard against a server that neither comes up nor dies, not a timing check.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!canConnect(socket)) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return fail("pulseaudio exited at start:\n" + readFile(log));
        }
        if (std::chrono::steady_clock::now() > deadline)
            return fail("pulseaudio did not open its socket:\n" + readFile(log));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void SoundServer::stop()
{
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    if (!dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        dir.clear();
    }
}

}  // namespace mirvane::test
