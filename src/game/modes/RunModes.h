#pragma once
// The run modes the command line can ask for besides playing. Each mode
// lives in its own file, reads its own options from the request, checks them
// before anything runs, and then either sets up what the app runs or runs in
// place of the app.
//
// Every Prepare/Run function returns kGoOn when the app should start as set
// up, or the process exit code to stop with (2 for bad options, with the
// message already printed on stderr).
#include <string>

#include "platform/app/App.h"

namespace run_modes {

constexpr int kGoOn = -1;

struct Request {
    std::string self;         // argv[0]: the executable, for worker processes
    std::string scenario;     // --scenario FILE (already wired by main)
    std::string record;       // --record FILE
    std::string replay;       // --replay FILE
    std::string odds;         // --odds FILE
    int runs = 0;             // --runs N (with --odds)
    std::string plot;         // --plot FILE.png (with --odds)
    std::string oddsWorker;   // --odds-worker FILE: one staged fight, the result on stdout
    double soakSeconds = -1;  // --soak SECONDS
    int npcs = 0;             // --npcs N (with --soak): NPCs kept alive in the level
    bool keepGoing = false;   // --keep-going (with --soak): report every violation and run on
};

// --odds: runs the staged fight in worker processes and prints the odds.
// Called before the app is made; kGoOn when --odds was not given.
int RunOdds(const Request& request, const AppOptions& app);
// --odds-worker: sets the app up to run one staged fight and print its result.
int PrepareOddsWorker(const Request& request, AppOptions& app);
// --record / --replay: wraps the app's run so that its inputs are written
// to, or read back from, a file, and the end-state hash is printed.
int PrepareRecordOrReplay(const Request& request, AppOptions& app);
// --soak: sets the app up to be driven by seeded random input.
int PrepareSoak(const Request& request, AppOptions& app);

}  // namespace run_modes
