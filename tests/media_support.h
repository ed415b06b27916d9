#pragma once

// Helpers of the sound tests: temporary folders, environment overrides, child processes and a
// private PulseAudio server whose null sink the tests record.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaroll::testkit {

// A fresh folder (mode 0700) below the system's temporary folder, removed with all its contents.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Sets environment variables of this process and restores their former values when it dies.
class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    void Set(const std::string& name, const std::string& value);

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Changes the working folder and changes back when it dies.
class ScopedWorkingFolder {
  public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

std::vector<char> ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::vector<char>& bytes);

// True when PROGRAM is an executable file in one of the folders of PATH.
bool ProgramOnPath(const std::string& program);

// A program this test started, with stdout and stderr in a log file. Dies with the object (SIGKILL)
// unless stopped before.
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts ARGS[0] (searched on PATH) with this process's environment plus OVERRIDES
    // ("NAME=value"). Returns false when it could not be started.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& overrides,
               const std::filesystem::path& logFile);
    bool Running();
    // Sends SIGNAL, waits up to GRACE for the end and kills it after that. Returns the wait status,
    // or -1 when it was not running.
    int Stop(int signal, std::chrono::milliseconds grace);
    // Waits up to LIMIT for the end (killing it after that); returns its exit code or -1.
    int WaitForExit(std::chrono::milliseconds limit);

  private:
    pid_t pid_ = -1;
};

// 16-bit PCM samples read from a WAV file.
struct Pcm16 {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved
};

// Parses a 16-bit PCM WAV file. A recording cut short may say its data chunk is longer than it is,
// or 0 bytes long: then the rest of the file counts as data.
std::optional<Pcm16> ParseWav16(const std::vector<char>& bytes);
int Peak(const Pcm16& pcm);
// How long (in seconds) the sound is at least THRESHOLD loud: the number of frames with a sample of
// that magnitude, divided by the rate.
double LoudSeconds(const Pcm16& pcm, int threshold);

// A PulseAudio server of our own, run as an ordinary process in a fresh temporary folder (its own
// runtime folder, state and cookie, so it never meets a user's server), with one null sink
// "nullsink" and an anonymous native socket.
class PrivatePulseServer {
  public:
    PrivatePulseServer();
    ~PrivatePulseServer();
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    // Starts the server and waits until it answers. On false, Problem() says why.
    bool Start();
    const std::string& Problem() const { return problem_; }
    // What PULSE_SERVER has to say to reach it.
    std::string Address() const;
    // The variables a client needs (also set for the programs started from here).
    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;

    // Records the sink's monitor (mono, 16 bit, RATE) into FILE and returns once the recording
    // stream is connected. On false, Problem() says why.
    bool StartRecording(const std::filesystem::path& file, int rate);
    // Waits until the sink's latency is below LIMIT. A fresh null sink first renders a second or two
    // ahead when its first stream starts, and a sound played then reaches the monitor that much later.
    bool WaitForSinkLatencyBelow(std::chrono::microseconds limit);
    // Ends the recording so that the file is complete.
    bool StopRecording();
    const std::filesystem::path& Folder() const { return folder_.Path(); }
    std::string Log() const;

  private:
    std::vector<std::string> ChildOverrides() const;
    // What pactl ARGS prints, or nothing when it failed.
    std::optional<std::string> Pactl(const std::vector<std::string>& args);
    // Number of lines pactl lists for "list short WHAT", or -1 if pactl failed.
    int CountListed(const std::string& what);

    TempFolder folder_;
    ChildProcess server_;
    ChildProcess recorder_;
    std::string problem_;
};

}  // namespace tessaroll::testkit
