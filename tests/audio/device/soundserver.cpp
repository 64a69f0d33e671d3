#include "soundserver.h"

#include <algorithm>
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
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

namespace {

constexpr int RATE = 22050;
// The card's buffer: four pages of pipe, at most 186 ms, so the sound is
// heard soon after the server writes it, as from a real card. (A pipe says
// it is writable only with a page free, so one page would run dry between
// the sink's writes.)
constexpr int SINK_PIPE_BYTES = 16384;
// What the microphone's pipe may hold unread: 50 ms.
constexpr int SOURCE_HOLD_BYTES = 2205;
// How often the feeder and drainer move sound.
constexpr auto PACE = std::chrono::milliseconds(5);

}  // namespace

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

void SoundServer::useEnvironment() const
{
    // The system's ALSA configuration first, ours on top of it: the default
    // devices become the pulse plugin's.
    std::string alsaPath = dir + "/asound.conf";
    if (::access("/usr/share/alsa/alsa.conf", R_OK) == 0)
        alsaPath = "/usr/share/alsa/alsa.conf:" + alsaPath;
    ::setenv("ALSA_CONFIG_PATH", alsaPath.c_str(), 1);
    ::setenv("PULSE_SERVER", ("unix:" + dir + "/native").c_str(), 1);
    ::setenv("PULSE_CLIENTCONFIG", (dir + "/client.conf").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::setenv("PULSE_RUNTIME_PATH", (dir + "/runtime").c_str(), 1);
    ::setenv("PULSE_STATE_PATH", (dir + "/state").c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
}

bool SoundServer::prepare()
{
    if (!dir.empty())
        return true;
    dir = makeTempDir();
    if (dir.empty())
        return fail("cannot make a temporary directory");
    const std::string source = dir + "/mic.fifo";
    const std::string sink = dir + "/card.fifo";
    const std::string format = " format=s16le rate=22050 channels=1";
    // The sink's FIFO is ours, opened read-write so that the open does not
    // wait for the server, and shrunk before the server fills it. The
    // source makes its own, which it insists on.
    if (::mkfifo(sink.c_str(), 0600) != 0)
        return fail("cannot make a FIFO in " + dir);
    sinkFd = ::open(sink.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (sinkFd < 0 || ::fcntl(sinkFd, F_SETPIPE_SZ, SINK_PIPE_BYTES) < 0)
        return fail("cannot open the sink's FIFO in " + dir);
    if (!writeFile(dir + "/server.pa",
                   "load-module module-pipe-sink sink_name=card file=" + sink + format + "\n"
                   "load-module module-pipe-source source_name=mic file=" + source + format + "\n"
                   "set-default-sink card\n"
                   "set-default-source mic\n"
                   // Last: a client that can connect finds the devices and the source's FIFO made.
                   "load-module module-native-protocol-unix socket=" + dir + "/native auth-anonymous=1\n")
        || !writeFile(dir + "/client.conf", "autospawn = no\n")
        || !writeFile(dir + "/asound.conf", alsaPulseConfig()))
        return fail("cannot write the server's files in " + dir);
    useEnvironment();
    return true;
}

bool SoundServer::available()
{
    return !findInPath("pulseaudio").empty();
}

bool SoundServer::start()
{
    if (!prepare())
        return false;
    if (!launch())
        return false;
    // Read-write: the feeder also throws away what the server leaves unread.
    sourceFd = ::open((dir + "/mic.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (sourceFd < 0)
        return fail("cannot open the source's FIFO in " + dir);
    feedStart = Clock::now();
    running.store(true);
    feeder = std::thread([this] { feed(); });
    drainer = std::thread([this] { drain(); });
    return true;
}

bool SoundServer::launch()
{
    const std::string binary = findInPath("pulseaudio");
    if (binary.empty())
        return fail("no pulseaudio binary on PATH");
    const std::string socket = dir + "/native";
    const std::string log = dir + "/server.log";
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
                                     "--high-priority=no", "--log-target=stderr", "-F", dir + "/server.pa"};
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
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!canConnect(socket)) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return fail("pulseaudio exited at start:\n" + readFile(log));
        }
        if (Clock::now() > deadline)
            return fail("pulseaudio did not open its socket:\n" + readFile(log));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::int64_t SoundServer::feedIndexNow() const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - feedStart);
    return elapsed.count() * RATE / 1000000;
}

// Like a microphone: the signal goes on by the clock whether or not anyone
// takes it. The source reads the pipe only while something records, so what
// it leaves there longer than a card's buffer would hold it is dropped, the
// oldest first, as a card drops what nobody takes.
void SoundServer::feed()
{
    std::int64_t next = 0;
    std::vector<std::int16_t> block;
    std::vector<char> stale;
    while (running.load()) {
        int pending = 0;
        if (::ioctl(sourceFd, FIONREAD, &pending) == 0 && pending > SOURCE_HOLD_BYTES) {
            stale.resize(static_cast<std::size_t>(pending - SOURCE_HOLD_BYTES) / 2 * 2);
            const ssize_t ignored = ::read(sourceFd, stale.data(), stale.size());
            (void)ignored;
        }
        const std::int64_t now = feedIndexNow();
        if (!feeding.load()) {
            next = now;
            std::this_thread::sleep_for(PACE);
            continue;
        }
        block.clear();
        for (; next < now; ++next)
            block.push_back(fedSample(next));
        if (!block.empty()) {
            const ssize_t ignored = ::write(sourceFd, block.data(), block.size() * sizeof(std::int16_t));
            (void)ignored;
        }
        std::this_thread::sleep_for(PACE);
    }
}

// Like a sound card: takes the server's output at the sample rate, by the
// clock. What is not there when due is not waited for: the card has played
// silence instead (while nothing plays the sink writes nothing at all).
void SoundServer::drain()
{
    const Clock::time_point begin = Clock::now();
    std::int64_t taken = 0;  // samples
    std::vector<std::int16_t> block;
    while (running.load()) {
        std::this_thread::sleep_for(PACE);
        const Clock::time_point now = Clock::now();
        const std::int64_t due =
            std::chrono::duration_cast<std::chrono::microseconds>(now - begin).count() * RATE / 1000000;
        if (due <= taken)
            continue;
        block.resize(static_cast<std::size_t>(due - taken));
        const ssize_t n = ::read(sinkFd, block.data(), block.size() * sizeof(std::int16_t));
        taken = due;
        if (n <= 0)
            continue;
        const std::size_t samples = static_cast<std::size_t>(n) / sizeof(std::int16_t);
        std::lock_guard<std::mutex> lock(drainedLock);
        got.blockStart.push_back(got.samples.size());
        got.readAt.push_back(now);
        got.samples.insert(got.samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(samples));
    }
}

SoundServer::Drained SoundServer::drained() const
{
    std::lock_guard<std::mutex> lock(drainedLock);
    return got;
}

Clock::time_point SoundServer::Drained::timeOf(std::size_t i) const
{
    const auto after = std::upper_bound(blockStart.begin(), blockStart.end(), i);
    return readAt[static_cast<std::size_t>(after - blockStart.begin()) - 1];
}

void SoundServer::stop()
{
    halt(SIGTERM);
}

void SoundServer::kill()
{
    halt(SIGKILL);
}

void SoundServer::halt(int signal)
{
    running.store(false);
    if (feeder.joinable())
        feeder.join();
    if (drainer.joinable())
        drainer.join();
    if (pid > 0) {
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    for (int* fd : {&sourceFd, &sinkFd})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (!dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        dir.clear();
    }
}

}  // namespace mirvane::test
