/*
 * Runs a PulseAudio server and its command-line clients as child processes in a temporary folder,
 * and measures the sound they record. PrivatePulseServer::Start spawns the server through
 * ChildProcess and polls it with short pactl runs; once it answers, StartRecording attaches
 * parecord to the null sink's monitor. StopRecording must come before the file is parsed, because
 * parecord finishes it on exit; ParseWav16 then yields the samples that Peak and LoudSeconds
 * measure. The environment and working folder guards change state of the whole process and undo it
 * in their destructors.
 */
#include "media_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

// POSIX leaves this declaration to the program. ChildProcess::Start walks the array to build the
// child's environment.
extern char** environ;

namespace tessaroll::testkit {

namespace {

using namespace std::chrono_literals;

// Does no bounds check: the caller must know that at + 4 lies within the bytes. The bytes 44 AC 00
// 00 (hex) give 68 + 172 * 256 = 44100.
std::uint32_t ReadLe32(const std::vector<char>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The step through unsigned char matters where char is signed: AC would otherwise extend
        // to FFFFFFAC and set all higher bits.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

std::uint16_t ReadLe16(const std::vector<char>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The length test comes first, so a file that is too short simply does not match. TAG must hold at
// least four characters.
bool TagAt(const std::vector<char>& bytes, std::size_t at, const char* tag) {
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaroll-media-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string, and afterwards
    // pattern holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code does not report a failed removal by throwing, which would
    // end the program from a destructor.
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnvironment::~ScopedEnvironment() {
    // Newest first, so that a name set twice ends with its original value: for A changed from 1 to
    // 2 to 3, the saved values 1, 2 are restored as 2, then 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            unsetenv(it->first.c_str());
        }
    }
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // Copies the old value before setenv, which may invalidate the pointer from getenv. An empty
    // optional records that the variable was unset, as distinct from set to an empty string.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

// A file that cannot be opened gives an empty vector, just like an empty file; Log relies on this
// to pass over logs not yet written.
std::vector<char> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

bool ProgramOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? "." : folder) / program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

ChildProcess::~ChildProcess() {
    Stop(SIGKILL, 0ms);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The present child has to end before its pid is overwritten, or nothing could stop or
        // reap it any more.
        Stop(SIGKILL, 0ms);
        // The source is left with -1, so only one object ever signals this process.
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

bool ChildProcess::Start(const std::vector<std::string>& args, const std::vector<std::string>& overrides,
                         const std::filesystem::path& logFile) {
    // An object holds one child at a time, so a repeated start ends the earlier one first.
    Stop(SIGKILL, 0ms);
    // The environment: ours, with each overridden name replaced.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool overridden = false;
        for (const std::string& item : overrides) {
            // Compares whole names, so an override of HOME leaves a variable such as HOMEPAGE
            // alone.
            overridden = overridden || item.substr(0, item.find('=')) == name;
        }
        // An inherited entry has to go rather than stay beside its override: with two entries of
        // one name, it is up to the child which one it sees.
        if (!overridden) {
            environment.push_back(text);
        }
    }
    environment.insert(environment.end(), overrides.begin(), overrides.end());

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& item : environment) {
        // These pointers lead into the strings of environment, which must stay unchanged until the
        // spawn call has returned.
        envp.push_back(item.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end-of-file at once instead of taking input from the test's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Actions run in the order they were added, so this must follow the opening of stdout. Sharing
    // one open file also shares the write position, so the two streams do not overwrite each
    // other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        return false;
    }
    pid_ = pid;
    return true;
}

// Finding that the child has ended also reaps it and drops its status, so a later Stop or
// WaitForExit returns -1 whatever the exit code was.
bool ChildProcess::Running() {
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

// The result is the raw wait status, to be decoded with WIFEXITED and the like. With a grace of 0
// the child gets SIGNAL, one check, and then SIGKILL if it has not ended yet.
int ChildProcess::Stop(int signal, std::chrono::milliseconds grace) {
    if (pid_ <= 0) {
        return -1;
    }
    kill(pid_, signal);
    const auto end = std::chrono::steady_clock::now() + grace;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || done < 0) {
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid_, SIGKILL);
            // This wait may block without a limit because SIGKILL cannot be caught or ignored; it
            // also keeps the child from staying behind as a zombie.
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    // Once reaped, the number may be given to another process, so it must not be signalled again.
    pid_ = -1;
    return status;
}

int ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
    if (pid_ <= 0) {
        return -1;
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // waitpid returns 0 as long as the child runs; its pid or an error ends the loop.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            Stop(SIGKILL, 0ms);
            return -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    pid_ = -1;
    // An end by signal gives -1, the same as a timeout, so callers that compare with 0 treat both
    // as failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<Pcm16> ParseWav16(const std::vector<char>& bytes) {
    if (!TagAt(bytes, 0, "RIFF") || !TagAt(bytes, 8, "WAVE")) {
        return std::nullopt;
    }
    Pcm16 pcm;
    bool haveFormat = false;
    // Chunks begin after "RIFF", the four-byte file size and "WAVE".
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::size_t size = ReadLe32(bytes, at + 4);
        const std::size_t body = at + 8;
        // All 16 bytes read below must be present. A format chunk that is too short is skipped
        // like an unknown one, and a later data chunk is then refused.
        if (TagAt(bytes, at, "fmt ") && size >= 16 && body + 16 <= bytes.size()) {
            if (ReadLe16(bytes, body) != 1 || ReadLe16(bytes, body + 14) != 16) {
                return std::nullopt;  // not 16-bit PCM
            }
            pcm.channels = ReadLe16(bytes, body + 2);
            pcm.rate = static_cast<int>(ReadLe32(bytes, body + 4));
            haveFormat = true;
        } else if (TagAt(bytes, at, "data")) {
            // Without an earlier format chunk the samples have no known rate or channel count.
            if (!haveFormat || pcm.channels <= 0) {
                return std::nullopt;
            }
            // Cannot wrap below zero, since the loop condition guarantees that body is at most the
            // file size.
            const std::size_t available = bytes.size() - body;
            // With 1000 bytes left, a stated size of 0 or 5000 takes all 1000 (500 samples), while
            // 200 takes 200 (100 samples). An odd last byte is dropped by the division below.
            const std::size_t length = (size == 0 || size > available) ? available : size;
            pcm.samples.resize(length / 2);
            for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
                pcm.samples[i] = static_cast<std::int16_t>(ReadLe16(bytes, body + 2 * i));
            }
            return pcm;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a chunk of size 5
        // takes up 6 bytes after its header.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

int Peak(const Pcm16& pcm) {
    int peak = 0;
    for (const std::int16_t sample : pcm.samples) {
        // Works in int because the magnitude of -32768 is 32768, one more than a 16-bit sample can
        // hold. No samples give a peak of 0.
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

double LoudSeconds(const Pcm16& pcm, int threshold) {
    if (pcm.rate <= 0 || pcm.channels <= 0) {
        return 0.0;
    }
    const std::size_t channels = static_cast<std::size_t>(pcm.channels);
    std::size_t loudFrames = 0;
    // Steps by whole frames and leaves out an incomplete last one.
    for (std::size_t frame = 0; frame + channels <= pcm.samples.size(); frame += channels) {
        for (std::size_t c = 0; c < channels; ++c) {
            if (std::abs(static_cast<int>(pcm.samples[frame + c])) >= threshold) {
                ++loudFrames;
                // A frame counts once however many channels are loud. In stereo with threshold
                // 1000, the frames (1200, -1500), (0, 10), (0, -1000) give 2 loud frames, or
                // 0.00025 s at rate 8000.
                break;
            }
        }
    }
    return static_cast<double>(loudFrames) / pcm.rate;
}

PrivatePulseServer::PrivatePulseServer() = default;

// The recorder ends before the server it is connected to, and the server gets two seconds to shut
// down by itself. The folder is removed after both, since members are destroyed once this body is
// done.
PrivatePulseServer::~PrivatePulseServer() {
    recorder_.Stop(SIGKILL, 0ms);
    server_.Stop(SIGTERM, 2000ms);
}

std::string PrivatePulseServer::Address() const {
    // Must name the same socket that Start passes to the native protocol module.
    return "unix:" + (Folder() / "native").string();
}

std::vector<std::pair<std::string, std::string>> PrivatePulseServer::ClientEnvironment() const {
    return {{"PULSE_SERVER", Address()},
            {"PULSE_COOKIE", (Folder() / "cookie").string()},
            {"PULSE_RUNTIME_PATH", (Folder() / "runtime").string()},
            {"PULSE_STATE_PATH", (Folder() / "state").string()},
            {"XDG_RUNTIME_DIR", Folder().string()}};
}

std::vector<std::string> PrivatePulseServer::ChildOverrides() const {
    // HOME is added for child processes only; ClientEnvironment does not contain it.
    std::vector<std::string> overrides{"HOME=" + Folder().string()};
    for (const auto& [name, value] : ClientEnvironment()) {
        overrides.push_back(std::string(name).append("=").append(value));
    }
    return overrides;
}

std::string PrivatePulseServer::Log() const {
    std::string text;
    for (const char* name : {"pulseaudio.log", "parecord.log", "pactl.log"}) {
        const std::vector<char> bytes = ReadFile(Folder() / name);
        if (!bytes.empty()) {
            text += std::string("--- ") + name + ":\n" + std::string(bytes.begin(), bytes.end());
        }
    }
    return text;
}

bool PrivatePulseServer::Start() {
    if (!ProgramOnPath("pulseaudio")) {
        problem_ = "no pulseaudio program on PATH (Debian package pulseaudio)";
        return false;
    }
    if (!ProgramOnPath("parecord") || !ProgramOnPath("pactl")) {
        problem_ = "no parecord or pactl on PATH (Debian package pulseaudio-utils)";
        return false;
    }
    const std::filesystem::path socket = Folder() / "native";
    // With -n the default startup script is not run, so only the modules named here are loaded.
    // Staying in the foreground keeps the server our direct child, which Running and Stop depend
    // on, and the idle time of -1 keeps it up while no client is connected.
    const std::vector<std::string> args{
        "pulseaudio",
        "-n",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "--disallow-exit",
        "--use-pid-file=no",
        "--realtime=no",
        "--high-priority=no",
        "--load=module-null-sink sink_name=nullsink",
        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket.string()};
    if (!server_.Start(args, ChildOverrides(), Folder() / "pulseaudio.log")) {
        problem_ = "pulseaudio could not be started";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end) {
        // Checked first in each round so that a server that fails early is reported with its log
        // at once, not after the full 15 seconds.
        if (!server_.Running()) {
            problem_ = "pulseaudio ended at once:\n" + Log();
            return false;
        }
        // The socket file alone does not prove that the server answers, so pactl has to list a
        // sink too. A failed pactl counts as -1 and leads to another try.
        if (std::filesystem::exists(socket) && CountListed("sinks") >= 1) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    problem_ = "pulseaudio did not answer within 15 s:\n" + Log();
    return false;
}

std::optional<std::string> PrivatePulseServer::Pactl(const std::vector<std::string>& args) {
    ChildProcess pactl;
    // Each call truncates and reuses this file, so calls must not overlap. It receives pactl's
    // error messages as well, because Start joins both streams.
    const std::filesystem::path output = Folder() / "pactl.out";
    std::vector<std::string> command{"pactl"};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<std::string> overrides = ChildOverrides();
    overrides.push_back("LC_ALL=C");  // English words in the listing
    // A failed start, a nonzero exit code, an end by signal and a run of over 5 seconds all give
    // no result.
    if (!pactl.Start(command, overrides, output) || pactl.WaitForExit(5s) != 0) {
        return std::nullopt;
    }
    const std::vector<char> bytes = ReadFile(output);
    return std::string(bytes.begin(), bytes.end());
}

int PrivatePulseServer::CountListed(const std::string& what) {
    const std::optional<std::string> listing = Pactl({"list", "short", what});
    if (!listing) {
        return -1;
    }
    // The short listing has one line per item, so an empty listing gives 0, which differs from the
    // -1 of a failure.
    return static_cast<int>(std::count(listing->begin(), listing->end(), '\n'));
}

bool PrivatePulseServer::WaitForSinkLatencyBelow(std::chrono::microseconds limit) {
    // "pactl list sinks" shows e.g. "\tLatency: 1360154 usec, configured 2902 usec".
    const auto end = std::chrono::steady_clock::now() + 10s;
    std::string last;
    while (std::chrono::steady_clock::now() < end) {
        const std::optional<std::string> listing = Pactl({"list", "sinks"});
        const std::size_t at = listing ? listing->find("Latency: ") : std::string::npos;
        if (at != std::string::npos) {
            // Keeps the latest latency line for the message on timeout; it stays empty if pactl
            // never showed one.
            last = listing->substr(at, listing->find('\n', at) - at);
            // Skips the 9 characters of "Latency: ", and atoll stops at the blank before "usec".
            // With a limit of 50 ms, 1360154 is not below 50000 and the wait goes on, while 2902
            // ends it.
            const long long latency = std::atoll(listing->c_str() + at + 9);
            if (latency < limit.count()) {
                return true;
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    problem_ = "the sink's latency stayed high (" + last + ")";
    return false;
}

bool PrivatePulseServer::StartRecording(const std::filesystem::path& file, int rate) {
    // Without --latency-msec the last part of the recording stays buffered in the server.
    const std::vector<std::string> args{
        "parecord",       "--latency-msec=10", "--device=nullsink.monitor",      "--file-format=wav",
        "--format=s16le", "--channels=1",      "--rate=" + std::to_string(rate), file.string()};
    if (!recorder_.Start(args, ChildOverrides(), Folder() / "parecord.log")) {
        problem_ = "parecord could not be started";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
        if (!recorder_.Running()) {
            problem_ = "parecord ended at once:\n" + Log();
            return false;
        }
        // The recording appears in this list once its stream exists on the server; sound played
        // earlier could be missing from the file.
        if (CountListed("source-outputs") >= 1) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    problem_ = "the recording stream did not appear within 10 s:\n" + Log();
    return false;
}

bool PrivatePulseServer::StopRecording() {
    // parecord completes the WAV header when it ends on SIGINT.
    const int status = recorder_.Stop(SIGINT, 3000ms);
    // False when no recorder was running or when it had to be killed after 3 seconds, as the
    // header may then be incomplete. Any ordinary exit counts as success, whatever its code.
    return status != -1 && WIFEXITED(status);
}

}  // namespace tessaroll::testkit
