/*
 * Runs one child at a time and collects what it writes. Start() creates two pipes and spawns the
 * child on their write ends; Poll() empties the read ends and asks, without waiting, whether the
 * child has ended; Kill() ends it and waits. A positive pid_ marks a child that still has to be
 * reaped, and both ways of ending clear it, note the time, drain the pipes once more and close
 * them. The results stay readable until the next Start() or until they are moved away.
 */
#include "platform/app/WorkerProcess.h"

#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
// Defined as 0 or 1 on every platform, so it works in #if and in Supported() alike.
#define SANDBOX_HAS_WORKERS 1
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves declaring this variable to the program.
extern char** environ;
#else
#define SANDBOX_HAS_WORKERS 0
#endif

namespace {
#if SANDBOX_HAS_WORKERS
// Reads everything a non-blocking pipe holds now into `into`; closes the
// descriptor at its end. `limit` keeps only the last bytes (0: keep all).
void ReadAvailable(int& fd, std::string& into, size_t limit) {
    // -1 marks a pipe that is already closed.
    if (fd < 0) return;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            // With a limit of 16384, 16000 bytes held and 1000 more read, the oldest 616 are
            // dropped.
            if (limit && into.size() > limit) into.erase(0, into.size() - limit);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Empty for now, but a writer still has it open, so the descriptor is kept for the next
        // call.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        ::close(fd);  // end of file, or an error that will not go away
        fd = -1;
        return;
    }
}

// Both ends close on exec, so a worker started from another thread at the
// same moment never inherits this one's pipe (and keeps it open).
bool MakePipe(int fds[2]) {
#if defined(__linux__)
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
#else
    if (::pipe(fds) != 0) return false;
    for (int i = 0; i < 2; ++i) ::fcntl(fds[i], F_SETFD, FD_CLOEXEC);
#endif
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    return true;
}
#endif
}  // namespace

WorkerProcess::~WorkerProcess() {
    Kill();
    CloseFds();
}

// The default member values describe an object without child or pipes, so the Kill() and
// CloseFds() in the assignment find nothing to do.
WorkerProcess::WorkerProcess(WorkerProcess&& o) noexcept { *this = std::move(o); }

WorkerProcess& WorkerProcess::operator=(WorkerProcess&& o) noexcept {
    if (this == &o) return *this;
    // This object's own child must be ended before pid_ is overwritten, or nobody would reap it.
    Kill();
    CloseFds();
    // Leaving -1 behind keeps the destructor of `o` from killing the child or closing the pipes
    // that now belong here.
    pid_ = std::exchange(o.pid_, -1);
    outFd_ = std::exchange(o.outFd_, -1);
    errFd_ = std::exchange(o.errFd_, -1);
    exited_ = std::exchange(o.exited_, false);
    killed_ = std::exchange(o.killed_, false);
    exitCode_ = std::exchange(o.exitCode_, -1);
    signal_ = std::exchange(o.signal_, 0);
    out_ = std::move(o.out_);
    err_ = std::move(o.err_);
    started_ = o.started_;
    ended_ = o.ended_;
    return *this;
}

bool WorkerProcess::Supported() { return SANDBOX_HAS_WORKERS != 0; }

// Resolved through /proc on Linux; elsewhere the answer is the empty path.
std::filesystem::path WorkerProcess::OwnExecutable() {
    std::error_code ec;
#if defined(__linux__)
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return p;
#endif
    return {};
}

void WorkerProcess::CloseFds() {
#if SANDBOX_HAS_WORKERS
    for (int* fd : {&outFd_, &errFd_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
#endif
}

// Forgets pid_ without reaping, so Kill() has to come first.
void WorkerProcess::Reset() {
    CloseFds();
    pid_ = -1;
    exited_ = killed_ = false;
    exitCode_ = -1;
    signal_ = 0;
    out_.clear();
    err_.clear();
}

bool WorkerProcess::Start(const std::filesystem::path& executable, const std::vector<std::string>& args,
                          std::string& error) {
    // Clearing before anything can fail means a failed Start() leaves Started() false and no
    // output from an earlier run.
    Kill();
    Reset();
#if SANDBOX_HAS_WORKERS
    int out[2], err[2];
    if (!MakePipe(out)) {
        error = "cannot start " + executable.string() + ": no pipe (" + std::strerror(errno) + ")";
        return false;
    }
    if (!MakePipe(err)) {
        error = "cannot start " + executable.string() + ": no pipe (" + std::strerror(errno) + ")";
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    std::vector<std::string> argv{executable.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // The pointers refer into `argv`, so they are taken only after its last insertion and it must
    // outlive the spawn call.
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicates on 1 and 2 lack the close-on-exec flag and survive into the new program,
    // while the original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    // Returns the error number instead of setting errno, and does not search PATH.
    int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargv.data(), environ);
    // The parent's write ends are closed next, whether or not the spawn worked: while one stayed
    // open, reading would not reach end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        error = "cannot start " + executable.string() + ": " + std::strerror(rc);
        return false;
    }
    pid_ = pid;
    outFd_ = out[0];
    errFd_ = err[0];
    started_ = std::chrono::steady_clock::now();
    return true;
#else
    (void)args;
    error = "cannot start " + executable.string() + ": this platform has no worker processes";
    return false;
#endif
}

// Needed regularly while the child runs, because a child that fills a pipe blocks in its write
// until there is room again.
void WorkerProcess::Drain() {
#if SANDBOX_HAS_WORKERS
    ReadAvailable(outFd_, out_, 0);
    ReadAvailable(errFd_, err_, kErrorLimit);
#endif
}

bool WorkerProcess::Poll() {
    if (pid_ <= 0) return false;
#if SANDBOX_HAS_WORKERS
    Drain();
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) return true;
    // If the wait failed instead, the child still counts as exited, with exit code -1 and signal
    // 0.
    if (r == pid_) {
        if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
    }
    // Ended (or lost to a wait elsewhere): whatever it wrote before it ended
    // is still in the pipes.
    pid_ = -1;
    exited_ = true;
    ended_ = std::chrono::steady_clock::now();
    Drain();
    CloseFds();
#endif
    return false;
}

void WorkerProcess::Kill() {
    if (pid_ <= 0) return;
#if SANDBOX_HAS_WORKERS
    ::kill(pid_, SIGKILL);
    int status = 0;
    pid_t r;
    // Blocks until the child is gone; a signal to this process only restarts the wait.
    do r = ::waitpid(pid_, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r == pid_ && WIFSIGNALED(status)) signal_ = WTERMSIG(status);
    // A child that finished just before the signal keeps its real exit code, though killed_ is set
    // as well.
    if (r == pid_ && WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    pid_ = -1;
    exited_ = true;
    killed_ = true;
    ended_ = std::chrono::steady_clock::now();
    Drain();
    CloseFds();
#endif
}

double WorkerProcess::Seconds() const {
    if (!Started()) return 0;
    auto end = pid_ > 0 ? std::chrono::steady_clock::now() : ended_;
    return std::chrono::duration<double>(end - started_).count();
}
