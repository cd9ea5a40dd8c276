/*
 * Runs a staged fight many times as separate worker processes and gathers their outcomes into one
 * result. Start checks the request and prepares a temporary folder holding the fight as JSON, but
 * launches nothing. Each Poll then reaps ended workers, starts new ones in the free slots and
 * refreshes the figures. A run travels as a seed into Launch, comes back as a JSON line on the
 * worker's output, and ends as an OddsRun in the done list. Poll, Cancel and the accessors share
 * one Impl, which Start replaces.
 */
#include "odds/OddsJob.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <random>
#include <thread>

#include "platform/app/WorkerProcess.h"
#include "platform/log/Log.h"

namespace fs = std::filesystem;

namespace {
constexpr int kMaxRuns = 10000;

// The last line of the output that is a worker's result.
bool FindResultLine(const std::string& output, nlohmann::json& out) {
    std::istringstream lines(output);
    std::string line;
    bool found = false;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] != '{') continue;
        nlohmann::json v = nlohmann::json::parse(line, nullptr, false);
        if (!v.is_discarded() && v.is_object() && v.contains("odds")) {
            out = std::move(v);
            found = true;
        }
    }
    return found;
}

// The last non-empty line of a worker's error output, for the failure note.
std::string LastLine(const std::string& text) {
    size_t end = text.find_last_not_of("\r\n \t");
    if (end == std::string::npos) return "";
    size_t start = text.find_last_of('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    std::string line = text.substr(start, end - start + 1);
    if (line.size() > 200) line = line.substr(0, 200) + "...";
    return line;
}

// The random tag tells processes apart and the counter tells jobs within one process apart.
// create_directory returns false for a folder that already exists, so a name in use just moves on
// to the next number. Returns an empty path after 100 failed tries.
fs::path MakeTempRoot(std::string& error) {
    static std::atomic<int> counter{0};
    static const unsigned tag = std::random_device{}();
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path root = base / ("sandbox-odds-" + std::to_string(tag) + "-" + std::to_string(counter++));
        if (fs::create_directory(root, ec)) return root;
    }
    error = "cannot make a temporary folder under " + base.string();
    return {};
}
}  // namespace

struct OddsJob::Impl {
    struct Worker {
        WorkerProcess process;
        uint32_t seed = 0;
        fs::path data;
    };

    OddsSpec spec;
    OddsJobOptions options;
    int runs = 0;
    int workers = 1;
    // Wall seconds per worker. By default 60 plus twice the fight's length, so a 120 s fight gets
    // 300 s.
    double timeLimit = 0;
    // An empty root means there is no folder to remove, which lets Stop be called repeatedly.
    fs::path root, specFile, navCache;
    bool started = false, cancelled = false;
    uint32_t nextSeed = 1;
    std::vector<std::unique_ptr<Worker>> active;
    std::vector<OddsRun> done;
    OddsResult result;

    ~Impl() { Stop(); }

    // Workers are killed before their folders and the shared root are deleted, since they work
    // inside them. Runs cut off here are not added to `done`.
    void Stop() {
        for (auto& w : active) {
            w->process.Kill();
            RemoveData(*w);
        }
        active.clear();
        if (!root.empty()) {
            std::error_code ec;
            fs::remove_all(root, ec);
            root.clear();
        }
    }

    static void RemoveData(Worker& w) {
        std::error_code ec;
        // The navigation cache link goes, never what it points at.
        fs::remove_all(w.data, ec);
    }

    // Only a worker that started joins `active`. On false no run is recorded, so the caller has to
    // do that.
    bool Launch(uint32_t seed, std::string& error) {
        auto w = std::make_unique<Worker>();
        w->seed = seed;
        w->data = root / ("run-" + std::to_string(seed));
        std::error_code ec;
        fs::create_directories(w->data, ec);
        if (ec) {
            error = "cannot make " + w->data.string() + ": " + ec.message();
            return false;
        }
        // Every worker keeps its meshes in the one shared cache: a level baked
        // once is loaded by the rest (writes there are atomic).
        fs::create_directory_symlink(navCache, w->data / "navmesh", ec);
        std::vector<std::string> args = {"--headless",         "--seed",   std::to_string(seed),
                                         "--odds-worker",      specFile.string(),
                                         "--assets",           options.assets.string(),
                                         "--data",             w->data.string()};
        args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
        if (!w->process.Start(options.executable, args, error)) {
            RemoveData(*w);
            return false;
        }
        active.push_back(std::move(w));
        return true;
    }

    // Turns an ended worker into exactly one entry in `done`, failed or not; Finished() counts on
    // that. The kill check comes first so that a timeout is reported as one, whatever signal or
    // status the process ended with. The caller still has to take the worker out of `active`.
    void Finish(Worker& w) {
        OddsRun run;
        run.seed = w.seed;
        const WorkerProcess& p = w.process;
        nlohmann::json line;
        std::string why;
        if (p.Killed()) {
            run.failed = true;
            run.failure = "took longer than " + std::to_string(static_cast<int>(timeLimit)) + " s and was stopped";
        } else if (p.TermSignal() != 0) {
            run.failed = true;
            run.failure = "ended by signal " + std::to_string(p.TermSignal());
        } else if (p.ExitCode() != 0) {
            run.failed = true;
            run.failure = "exited with status " + std::to_string(p.ExitCode());
        } else if (!FindResultLine(p.Output(), line)) {
            run.failed = true;
            run.failure = "printed no result";
        } else if (!OddsRun::FromJson(line, spec.groups.size(), run, why)) {
            // Drops anything FromJson may have filled in before it gave up.
            run = OddsRun{};
            run.failed = true;
            run.failure = why;
        } else if (run.seed != w.seed) {
            run = OddsRun{};
            run.failed = true;
            run.failure = "answered for seed " + std::to_string(run.seed);
        }
        // The resets above also clear the seed, so the launched one is put back.
        run.seed = w.seed;
        if (run.failed) {
            std::string last = LastLine(p.Errors());
            if (!last.empty() && !p.Killed()) run.failure += ": " + last;
        }
        done.push_back(std::move(run));
        RemoveData(w);
    }

    // The `::` is needed because this member hides the free function. That one takes the runs by
    // value, so `done` keeps its finishing order.
    void Summarise() { result = ::Summarise(spec, done, runs); }
};

OddsJob::OddsJob() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs that to delete it. Deleting it runs
// Stop.
OddsJob::~OddsJob() = default;

bool OddsJob::Available() { return WorkerProcess::Supported() && !WorkerProcess::OwnExecutable().empty(); }

bool OddsJob::Start(const OddsSpec& spec, int runs, std::string& error) {
    return Start(spec, runs, OddsJobOptions{}, error);
}

bool OddsJob::Start(const OddsSpec& spec, int runs, const OddsJobOptions& options, std::string& error) {
    // Replacing Impl stops the previous job and removes its folder, even if the new request is
    // then refused.
    impl_ = std::make_unique<Impl>();
    Impl& j = *impl_;
    if (spec.groups.empty()) {
        error = "the fight has no groups";
        return false;
    }
    if (runs < 1 || runs > kMaxRuns) {
        error = "the number of runs must be from 1 to " + std::to_string(kMaxRuns);
        return false;
    }
    if (!WorkerProcess::Supported()) {
        error = "this platform cannot start worker processes";
        return false;
    }
    j.spec = spec;
    j.runs = runs;
    j.options = options;
    if (j.options.executable.empty()) j.options.executable = WorkerProcess::OwnExecutable();
    if (j.options.executable.empty()) {
        error = "the game's own executable cannot be found to start workers";
        return false;
    }
    std::error_code ec;
    // Workers run elsewhere than the caller's working folder only by accident; a
    // relative content folder is made absolute now.
    j.options.assets = fs::absolute(j.options.assets, ec);
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    j.workers = options.workers > 0 ? options.workers : std::max(1, cores);
    j.workers = std::min(j.workers, runs);
    // Headless fights run far faster than real time; the limit only catches
    // a worker that hangs.
    j.timeLimit = options.timeLimit > 0 ? options.timeLimit : 60.0 + spec.seconds * 2.0;
    j.root = MakeTempRoot(error);
    if (j.root.empty()) return false;
    j.specFile = j.root / "fight.json";
    {
        std::ofstream out(j.specFile);
        out << spec.ToJson().dump() << "\n";
        if (!out) {
            error = "cannot write " + j.specFile.string();
            j.Stop();
            return false;
        }
    }
    // A relative symlink target would be resolved from the link's own folder, so a caller's cache
    // path is made absolute. The default cache sits under the root and is deleted with it; a
    // caller's cache stays.
    j.navCache = options.navCache.empty() ? j.root / "navmesh" : fs::absolute(options.navCache, ec);
    fs::create_directories(j.navCache, ec);
    j.started = true;
    // With no runs done yet, this already gives Result() figures for this spec.
    j.Summarise();
    return true;
}

// Reaping comes before launching so that a freed slot is refilled in the same call. With 4 workers
// and 10 runs, the first call starts seeds 1 to 4, and when one of them ends, seed 5 follows.
void OddsJob::Poll() {
    Impl& j = *impl_;
    if (!j.started || j.cancelled) return;
    bool changed = false;
    for (size_t i = 0; i < j.active.size();) {
        Impl::Worker& w = *j.active[i];
        if (w.process.Poll() && w.process.Seconds() > j.timeLimit) w.process.Kill();
        if (w.process.Running()) {
            ++i;
            continue;
        }
        j.Finish(w);
        // The next worker slides into this index, so `i` stays put. `w` is dangling from here on.
        j.active.erase(j.active.begin() + static_cast<long>(i));
        changed = true;
    }
    while (static_cast<int>(j.active.size()) < j.workers && j.nextSeed <= static_cast<uint32_t>(j.runs)) {
        const uint32_t seed = j.nextSeed++;
        std::string error;
        // A failed launch uses up its seed and counts as a done run, otherwise the job could never
        // finish. It takes no slot, so the loop goes straight on to the next seed.
        if (!j.Launch(seed, error)) {
            OddsRun run;
            run.seed = seed;
            run.failed = true;
            run.failure = error;
            j.done.push_back(std::move(run));
            changed = true;
        }
    }
    if (changed) j.Summarise();
    if (Finished() && !j.root.empty()) {
        std::error_code ec;
        fs::remove_all(j.root, ec);
        j.root.clear();
    }
}

void OddsJob::Cancel() {
    Impl& j = *impl_;
    if (!j.started || j.cancelled) return;
    // Makes Finished() true although Done() may stay below Runs(), and keeps later Polls from
    // launching again.
    j.cancelled = true;
    j.Stop();
    j.Summarise();
}

bool OddsJob::Started() const { return impl_->started; }
bool OddsJob::Finished() const {
    return impl_->started && (impl_->cancelled || static_cast<int>(impl_->done.size()) >= impl_->runs);
}
bool OddsJob::Cancelled() const { return impl_->cancelled; }
int OddsJob::Runs() const { return impl_->runs; }
int OddsJob::Done() const { return static_cast<int>(impl_->done.size()); }
int OddsJob::Running() const { return static_cast<int>(impl_->active.size()); }
const OddsSpec& OddsJob::Spec() const { return impl_->spec; }
// The reference is good until the next Start, which destroys the Impl that holds it; Poll and
// Cancel may change the figures behind it.
const OddsResult& OddsJob::Result() const { return impl_->result; }
