#pragma once
// A child process started with arguments, its standard output and error read
// through pipes without ever blocking the caller, and waited for or killed.
//
//   WorkerProcess w;
//   if (!w.Start(WorkerProcess::OwnExecutable(), {"--headless"}, error)) ...
//   each frame: w.Poll();            // reads what is there, notes the exit
//   if (w.Exited()) use w.Output(), w.ExitCode() or w.TermSignal()
//   if it takes too long: w.Kill();
//
// The child's standard input is /dev/null. Its standard error is kept up to
// a limit (the last bytes win), its output in full. A WorkerProcess that is
// destroyed while its child runs kills the child and reaps it.
// On platforms without child processes Supported() is false and Start fails.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class WorkerProcess {
public:
    WorkerProcess() = default;
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;
    WorkerProcess(WorkerProcess&& o) noexcept;
    WorkerProcess& operator=(WorkerProcess&& o) noexcept;

    // Whether this platform can start child processes.
    static bool Supported();
    // This process's own executable (empty when it cannot be found).
    static std::filesystem::path OwnExecutable();

    // Starts `executable` with `args` (not counting argv[0]). False with an
    // error naming the executable when it cannot be started; a process that
    // is still running from an earlier Start is killed first.
    bool Start(const std::filesystem::path& executable, const std::vector<std::string>& args, std::string& error);

    // Reads what the pipes hold now and notes whether the child has ended.
    // Never blocks. True while the child runs.
    bool Poll();
    // Kills the child (SIGKILL) and reaps it; nothing when it is not running.
    void Kill();

    bool Started() const { return pid_ > 0 || exited_; }
    bool Running() const { return pid_ > 0; }
    bool Exited() const { return exited_; }
    // The exit status of a child that returned normally, else -1.
    int ExitCode() const { return exitCode_; }
    // The signal that ended the child (0 when it exited normally).
    int TermSignal() const { return signal_; }
    // True when the end came from Kill().
    bool Killed() const { return killed_; }
    // Everything the child wrote to its standard output so far.
    const std::string& Output() const { return out_; }
    // The last bytes (up to kErrorLimit) it wrote to its standard error.
    const std::string& Errors() const { return err_; }
    // Wall seconds since Start (until the end once it ended).
    double Seconds() const;

    static constexpr size_t kErrorLimit = 16 * 1024;

private:
    void Drain();
    void CloseFds();
    void Reset();

    int pid_ = -1;
    int outFd_ = -1, errFd_ = -1;
    bool exited_ = false, killed_ = false;
    int exitCode_ = -1, signal_ = 0;
    std::string out_, err_;
    std::chrono::steady_clock::time_point started_{}, ended_{};
};
