#pragma once
// What the "Who would win?" panel runs its fights with. The game's is the
// battle odds job (worker processes of this executable, odds/OddsJob.h)
// behind this small interface, so the panel's states can also be driven by a
// stand-in.
//
// Error tier: a job that cannot start says why in Start's error, in words
// for the player; nothing here is a programming error.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "odds/OddsJob.h"

class WhoWouldWinJob {
public:
    virtual ~WhoWouldWinJob() = default;
    // Whether fights can be run on this platform at all.
    virtual bool Available() const = 0;
    // Starts `runs` fights of `spec` (no worker needs to run before Poll).
    // False with a message for the player when it cannot.
    virtual bool Start(const OddsSpec& spec, int runs, std::string& error) = 0;
    // Once per frame: starts, reads and reaps workers. Never blocks.
    virtual void Poll() = 0;
    // Stops what still runs; the runs already finished stay in Result.
    virtual void Cancel() = 0;
    virtual bool Finished() const = 0;  // every run done, or cancelled
    virtual int Runs() const = 0;       // asked for
    virtual int Done() const = 0;       // finished so far, failed ones included
    virtual const OddsResult& Result() const = 0;
};

// Workers at once for the panel's fights: `authored` when above 0, else one
// per core but one, so the game itself keeps a core to run on while they
// fight (one at least; `cores` 0 means the count is unknown).
int WhoWouldWinWorkers(int authored, unsigned cores);

using WhoWouldWinJobMaker = std::function<std::unique_ptr<WhoWouldWinJob>()>;

// Worker processes of `options.executable` (empty: this process's own
// executable) over `options.assets`; an assets folder left at its default
// becomes the running engine's content folder, so workers load what the
// game loaded.
std::unique_ptr<WhoWouldWinJob> MakeWorkerOddsJob(OddsJobOptions options = {});
