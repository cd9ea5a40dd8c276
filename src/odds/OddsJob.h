#pragma once
// "Who would win?": a staged fight run many times, each run in a worker
// process of its own (the game executable, headless, one seed per run), and
// the odds gathered from their results.
//
//   OddsSpec spec;
//   std::string error;
//   if (!OddsSpec::Parse(json, spec, error)) ...   // error names the member
//   OddsJob job;
//   if (!job.Start(spec, 50, error)) ...
//   every frame: job.Poll();                         // never blocks
//   job.Done() of job.Runs() finished; job.Finished() when all have
//   job.Result(): per group wins, win rate with its 95 % interval, means
//
// Runs are seeded 1 to N; the result is ordered by seed, so the same spec and
// run count give the same figures whatever order the workers finish in.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "odds/OddsSpec.h"
#include "platform/math/Color.h"

// ---- one run -----------------------------------------------------------------

struct OddsRun {
    uint32_t seed = 0;
    bool failed = false;         // crashed, hung, or gave no readable result
    std::string failure;         // why (for failed runs)
    int winner = -1;             // group number of the one group left standing, -1 for none
    bool undecided = false;      // time was up with more than one group standing
    std::vector<int> placed;     // per group, in spec order
    std::vector<int> survivors;  // per group, in spec order
    double seconds = 0;          // game seconds fought
    double timeToWin = -1;       // seconds until the last enemy of the winner fell (-1 without a winner)
    // Survivors per group (spec order) at 0, kOddsSampleSeconds, 2 x ... until the end.
    std::vector<std::vector<int>> curve;

    // The worker's line: {"odds":1,"seed":..,"winner":..,...}.
    nlohmann::json ToJson() const;
    // False with an error for a line that is not a worker result for this spec.
    static bool FromJson(const nlohmann::json& json, size_t groups, OddsRun& out, std::string& error);
};

// The curves are sampled this often (game seconds).
constexpr double kOddsSampleSeconds = 1.0;

// ---- the figures -------------------------------------------------------------

struct WilsonInterval {
    double low = 0, high = 0;
};
// The Wilson score interval of `wins` in `n` runs (z = 1.96 for 95 %);
// {0, 0} for n = 0.
WilsonInterval Wilson(int wins, int n, double z = 1.96);

struct OddsGroupFigures {
    int group = 0;
    std::string label;            // "Group 0: 5 Rifleman"
    Color colour;                 // the group's colour
    int wins = 0;
    double winRate = 0;           // wins / runs that did not fail
    WilsonInterval interval;      // 95 % of the win rate
    double meanSurvivors = 0;     // over the runs that did not fail
    double meanTimeToWin = -1;    // over its wins; -1 without any
    // Mean survivors at each sample (a run that ended early holds its last count).
    std::vector<double> meanCurve;
};

struct OddsResult {
    int runs = 0;        // asked for
    int completed = 0;   // runs that gave a result (not failed)
    int undecided = 0;   // time up with more than one group standing
    int noneStanding = 0;  // every group fell
    int failed = 0;
    std::vector<uint32_t> failedSeeds;
    std::vector<OddsGroupFigures> groups;  // spec order
    std::vector<OddsRun> perRun;           // by seed
    double sampleSeconds = kOddsSampleSeconds;

    nlohmann::json ToJson() const;
};

// The figures of a set of runs (any order; they are sorted by seed).
OddsResult Summarise(const OddsSpec& spec, std::vector<OddsRun> runs, int asked);
// The colour a group is drawn in: its tint in the level, or a palette
// colour for groups that have none.
Color OddsGroupColour(int group);
// "5 Rifleman", "3 Brawler + 2 Pistol"
std::string OddsGroupLabel(const OddsGroup& group);

// ---- the job -----------------------------------------------------------------

struct OddsJobOptions {
    // The game executable to start as a worker (empty: this process's own).
    std::filesystem::path executable;
    // The content folder workers load.
    std::filesystem::path assets = "assets";
    // Workers at once (0: one per core); never more than the runs.
    int workers = 0;
    // Wall seconds a worker may take before it is killed and its run failed
    // (0: derived from the fight's length).
    double timeLimit = 0;
    // Navigation mesh cache the workers share (empty: one in the job's
    // temporary folder, baked by the first worker that needs it).
    std::filesystem::path navCache;
    // Extra arguments for each worker (tests use them to make a worker fail).
    std::vector<std::string> extraArgs;
};

class OddsJob {
public:
    OddsJob();
    ~OddsJob();  // cancels what still runs
    OddsJob(const OddsJob&) = delete;
    OddsJob& operator=(const OddsJob&) = delete;

    // Whether this platform can start worker processes at all.
    static bool Available();

    // Starts the job (no worker runs yet until Poll). False with an error when
    // the spec is empty, runs is out of 1..10000, workers are not available or
    // the temporary folder cannot be made. Starting again cancels the last job.
    bool Start(const OddsSpec& spec, int runs, std::string& error);
    bool Start(const OddsSpec& spec, int runs, const OddsJobOptions& options, std::string& error);
    // Starts workers up to the limit, reads their output, reaps finished ones
    // and kills hung ones. Never blocks; call it once per frame.
    void Poll();
    // Kills the running workers; the result holds the runs finished so far.
    void Cancel();

    bool Started() const;
    bool Finished() const;   // every run is done, or the job was cancelled
    bool Cancelled() const;
    int Runs() const;        // asked for
    int Done() const;        // finished (including failed ones)
    int Running() const;     // workers running now
    const OddsSpec& Spec() const;
    // The figures of the runs done so far (all of them once Finished).
    const OddsResult& Result() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
