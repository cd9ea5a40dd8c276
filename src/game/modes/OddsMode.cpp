// --odds: a staged fight run many times in worker processes, and its odds.
// --odds-worker: one such run, in the level, its result as one JSON line.
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "game/ScenarioCommands.h"
#include "game/ScenarioRunner.h"
#include "game/modes/RunModes.h"
#include "odds/FightStage.h"
#include "odds/OddsChart.h"
#include "odds/OddsJob.h"
#include "platform/app/WorkerProcess.h"

namespace fs = std::filesystem;

namespace run_modes {
namespace {
// The highest --runs accepted, inclusive; RunOdds refuses anything outside 1 to this before it
// reads the fight file.
constexpr int kMaxRuns = 10000;

// Set by ctrl+c: the runs stop, their folders go, and the odds so far are printed.
volatile std::sig_atomic_t interrupted = 0;
// Only sets a flag, since very little else is allowed inside a signal handler. The loop in RunOdds
// reads the flag between polls and does the actual cancelling.
extern "C" void OnInterrupt(int) { interrupted = 1; }

// Names the content must hold for the fight, checked before any worker
// starts: the catalogue's NPC names and the props' template files.
bool CheckAgainstContent(const fs::path& file, const OddsSpec& fight, const fs::path& assets, std::string& error) {
    // A set, so duplicate names collapse and the list in the error message comes out sorted.
    std::set<std::string> names;
    std::error_code ec;
    const fs::path catalogue = assets / "catalogue" / "npc";
    // With an error code, a missing folder gives an empty loop instead of an exception; the names
    // then stay empty and the fighter check is skipped.
    for (const auto& entry : fs::directory_iterator(catalogue, ec)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // Parsing with exceptions off gives a discarded value for malformed JSON, which is not an
        // object, so such a file adds no name and does not stop the check.
        nlohmann::json v = nlohmann::json::parse(in, nullptr, false);
        if (v.is_object() && v.contains("Name") && v["Name"].is_string()) names.insert(v["Name"].get<std::string>());
    }
    // Without a catalogue folder the workers' own check is the only one.
    if (!names.empty())
        for (const OddsGroup& g : fight.groups)
            for (size_t i = 0; i < g.fighters.size(); ++i)
                if (!names.count(g.fighters[i].npc)) {
                    // Builds the path of the bad entry in the fight file. For group 2 with several
                    // fighters, the second one bad, the message says groups["2"][1][0]; with a
                    // single fighter the middle index is left out: groups["2"][0].
                    std::string where = "groups[\"";
                    where += std::to_string(g.group);
                    where += "\"]";
                    if (g.fighters.size() > 1) {
                        where += '[';
                        where += std::to_string(i);
                        where += ']';
                    }
                    std::string known;
                    for (const std::string& n : names) known += (known.empty() ? "" : ", ") + n;
                    error = file.string() + ": " + where + "[0]: no NPC named \"" + g.fighters[i].npc +
                            "\" in the catalogue (" + known + ")";
                    return false;
                }
    for (size_t i = 0; i < fight.props.size(); ++i) {
        const std::string& id = fight.props[i].templateId;
        // An id containing ".." is refused even when a file exists there. The error code makes an
        // unreadable path count as no template instead of throwing.
        if (id.find("..") != std::string::npos || !fs::is_regular_file(assets / (id + ".json"), ec)) {
            error = file.string() + ": props[" + std::to_string(i) + "][\"template\"]: no template \"" + id +
                    "\" in " + assets.string();
            return false;
        }
    }
    return true;
}

// Takes a fraction, not a percentage: 0.5 gives " 50.0%". The number is padded to five characters
// so that figures line up.
std::string Percent(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%5.1f%%", v * 100.0);
    return b;
}

std::string Fixed(double v, int digits = 1) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}

// The bar on stderr: redrawn in place on a terminal, a plain line per tenth otherwise.
class Progress {
public:
    // Descriptor 2 is stderr. Whether it is a terminal is asked once, here, and decides the style
    // for the whole job.
    explicit Progress(int runs) : runs_(runs), terminal_(::isatty(2) == 1) {}
    void Show(int done, int failed, int running) {
        if (terminal_) {
            if (done == lastDone_ && running == lastRunning_) return;
            const int width = 30;
            // Integer division rounds down, so the bar is full only when every run is done: 7 of
            // 20 runs fill 7 * 30 / 20 = 10 of the 30 places.
            int filled = runs_ > 0 ? done * width / runs_ : width;
            std::string bar(static_cast<size_t>(filled), '#');
            bar.resize(static_cast<size_t>(width), '-');
            std::fprintf(stderr, "\r[%s] %d/%d runs, %d running, %d failed ", bar.c_str(), done, runs_, running,
                         failed);
            std::fflush(stderr);
        } else {
            // The tenth reached so far. With 200 runs, 20 to 39 done are all step 1, so only the
            // first count seen in that range prints a line. The last run always prints, and so
            // does the first call, as lastStep_ starts at -1.
            int step = done * 10 / std::max(1, runs_);
            if (done == lastDone_ || (step == lastStep_ && done != runs_)) return;
            lastStep_ = step;
            std::fprintf(stderr, "odds: %d/%d runs done, %d failed\n", done, runs_, failed);
        }
        lastDone_ = done;
        lastRunning_ = running;
    }
    // The terminal bar ends without a newline, so later messages would continue on its line
    // without this.
    void End() {
        if (terminal_) std::fprintf(stderr, "\n");
    }

private:
    int runs_;
    bool terminal_;
    int lastDone_ = -1, lastRunning_ = -1, lastStep_ = -1;
};

void PrintResult(const OddsResult& r, std::ostream& out) {
    out << "runs " << r.runs << ", completed " << r.completed << ", undecided " << r.undecided << ", none standing "
        << r.noneStanding << ", failed " << r.failed << "\n";
    for (const OddsGroupFigures& g : r.groups) {
        out << g.label << "\n";
        out << "  wins " << g.wins << "  win rate " << Percent(g.winRate) << "  95% interval " << Percent(g.interval.low)
            << " to " << Percent(g.interval.high) << "\n";
        // A negative mean marks that there is no time to give, so a dash is printed instead of a
        // number.
        out << "  mean survivors " << Fixed(g.meanSurvivors, 2) << "  mean time to win "
            << (g.meanTimeToWin < 0 ? std::string("-") : Fixed(g.meanTimeToWin) + " s") << "\n";
    }
    for (const OddsRun& run : r.perRun)
        if (run.failed) out << "failed run, seed " << run.seed << ": " << run.failure << "\n";
}
}  // namespace

// Refuses bad options and content with 2 before any worker starts. After that, 1 means the job
// could not start, the chart was not written or no run completed, and 130 means it was
// interrupted.
int RunOdds(const Request& request, const AppOptions& app) {
    if (request.odds.empty()) {
        if (request.runs != 0 || !request.plot.empty()) {
            std::fprintf(stderr, "sandbox: --runs and --plot go with --odds FILE\n");
            return 2;
        }
        return kGoOn;
    }
    if (request.runs < 1 || request.runs > kMaxRuns) {
        std::fprintf(stderr, "sandbox: --odds needs --runs N, N from 1 to %d\n", kMaxRuns);
        return 2;
    }
    // Checked up front so that a wrong chart name is refused before the runs, not after them. The
    // comparison is case-sensitive: ".PNG" is refused.
    if (!request.plot.empty() && fs::path(request.plot).extension() != ".png") {
        std::fprintf(stderr, "sandbox: --plot must name a .png file\n");
        return 2;
    }
    OddsSpec fight;
    std::string error;
    // The content check runs only on a fight that parsed. Whichever of the two fails leaves its
    // reason in error.
    if (!OddsSpec::ParseFile(request.odds, fight, error) || !CheckAgainstContent(request.odds, fight, app.assets, error)) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return 2;
    }
    if (!OddsJob::Available()) {
        std::fprintf(stderr, "sandbox: this platform cannot start worker processes\n");
        return 1;
    }
    OddsJob job;
    OddsJobOptions options;
    options.assets = app.assets;
    if (!job.Start(fight, request.runs, options, error)) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    Progress progress(request.runs);
    // Cleared before the handler goes in; the other way round, a ctrl+c arriving between the two
    // lines would be lost.
    interrupted = 0;
    auto previous = std::signal(SIGINT, OnInterrupt);
    while (!job.Finished()) {
        if (interrupted) {
            job.Cancel();
            break;
        }
        job.Poll();
        progress.Show(job.Done(), job.Result().failed, job.Running());
        // Finished is asked again after the poll so that the last run is not followed by a
        // needless wait.
        if (!job.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    progress.End();
    // Puts the earlier handler back, so ctrl+c during the printing and the chart acts as it did
    // before the job. SIG_ERR is no handler and cannot be reinstalled, hence the default.
    std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous);
    if (job.Cancelled()) std::fprintf(stderr, "odds: stopped after %d of %d runs\n", job.Done(), request.runs);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const OddsResult& result = job.Result();
    PrintResult(result, std::cout);
    std::fprintf(stderr, "odds: %d runs in %.1f s\n", job.Done(), wall);
    if (!request.plot.empty()) {
        // Two groups labelled A and B give "Who would win? A vs B".
        std::string title = "Who would win?";
        for (size_t g = 0; g < fight.groups.size(); ++g) {
            title += g == 0 ? " " : " vs ";
            title += OddsGroupLabel(fight.groups[g]);
        }
        if (!WriteOddsChart(request.plot, result, title, error)) {
            std::fprintf(stderr, "sandbox: %s\n", error.c_str());
            return 1;
        }
    }
    // 130 is the shell convention for a stop by SIGINT, 128 + 2. It is returned this late so that
    // a cancelled job still prints its figures and draws its chart.
    if (job.Cancelled()) return 130;
    return result.completed == 0 ? 1 : 0;
}

// Runs no fight itself: it only parses the file and fills app.run, which does the work once there
// is an engine.
int PrepareOddsWorker(const Request& request, AppOptions& app) {
    if (request.oddsWorker.empty()) return kGoOn;
    OddsSpec fight;
    std::string error;
    if (!OddsSpec::ParseFile(request.oddsWorker, fight, error)) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return 2;
    }
    app.headless = true;
    // Copied out, like the fight, so that the stored function does not depend on app when it is
    // called later.
    const uint32_t seed = app.seed;
    app.run = [fight, seed](Engine& engine) {
        FightOutcome outcome;
        std::string why;
        bool staged = false;
        ScenarioRunner runner(engine);
        // The runner brings the level up as a scenario would; the fight is its one command.
        runner.Add({"odds-fight", {}, [&](const ScenarioArgs&, nlohmann::ordered_json&) {
                        // A ScenarioError while placing becomes a null result, so it does not
                        // unwind through StageFight. Other exceptions still pass.
                        PlaceCopy place = [&engine](Template& t, Vector3 at, Quaternion rotation) -> SceneObject* {
                            try {
                                return PlaceTemplateCopy(engine, t, at, rotation);
                            } catch (const ScenarioError&) {
                                return nullptr;
                            }
                        };
                        // The outcome leaves through the captured locals, not through the
                        // command's reply. The references hold because Run returns before those
                        // locals go.
                        staged = StageFight(engine, fight, place, ScenarioRunner::kFrameTime, kOddsSampleSeconds,
                                            outcome, why);
                    }});
        // The runner writes into strings, which keeps its replies off stdout, where the single
        // JSON result line goes.
        std::ostringstream replies, errors;
        runner.Run(nlohmann::json::array({{{"cmd", "odds-fight"}}}), replies, errors);
        // staged is also still false when the runner never reached the command, and then why is
        // empty.
        if (!staged) {
            // The runner's own complaint (the level never came up) when the fight had none.
            if (why.empty()) why = errors.str().empty() ? "the level did not load" : errors.str();
            while (!why.empty() && why.back() == '\n') why.pop_back();
            std::fprintf(stderr, "sandbox: the fight could not be staged: %s\n", why.c_str());
            return 1;
        }
        OddsRun run;
        run.seed = seed;
        run.winner = outcome.winner;
        run.undecided = outcome.undecided;
        run.placed = outcome.placed;
        run.survivors = outcome.survivors;
        run.seconds = outcome.seconds;
        // A negative winner means no group won, and timeToWin keeps its default. With a winner it
        // is the time of the last death, raised to 0 if that is negative.
        if (outcome.winner >= 0) run.timeToWin = std::max(0.0, outcome.lastDeath);
        run.curve = outcome.curve;
        // endl also flushes, so the whole line is out before the function returns.
        std::cout << run.ToJson().dump() << std::endl;
        return 0;
    };
    return kGoOn;
}
}  // namespace run_modes
