/*
 * Connects the WhoWouldWinJob interface to the worker-based OddsJob. MakeWorkerOddsJob settles the
 * assets folder and hands the options to a WorkerOddsJob, which keeps them until Start passes them
 * on; the remaining calls go straight to the OddsJob it owns.
 */
#include "WhoWouldWinJob.h"

#include "platform/scene/Engine.h"

namespace {
class WorkerOddsJob final : public WhoWouldWinJob {
public:
    explicit WorkerOddsJob(OddsJobOptions options) : options_(std::move(options)) {}
    bool Available() const override { return OddsJob::Available(); }
    bool Start(const OddsSpec& spec, int runs, std::string& error) override {
        return job_.Start(spec, runs, options_, error);
    }
    void Poll() override { job_.Poll(); }
    void Cancel() override { job_.Cancel(); }
    bool Finished() const override { return job_.Finished(); }
    int Runs() const override { return job_.Runs(); }
    int Done() const override { return job_.Done(); }
    const OddsResult& Result() const override { return job_.Result(); }

private:
    OddsJobOptions options_;
    OddsJob job_;
};
}  // namespace

int WhoWouldWinWorkers(int authored, unsigned cores) {
    if (authored > 0) return authored;
    // Eight cores give 7 workers. One core and an unknown count of 0 both give 1, tested before
    // the subtraction so that 0 cannot become -1.
    return cores > 1 ? static_cast<int>(cores) - 1 : 1;
}

std::unique_ptr<WhoWouldWinJob> MakeWorkerOddsJob(OddsJobOptions options) {
    if (options.assets == OddsJobOptions{}.assets)
        if (Engine* e = Engine::TryGet()) {
            // Workers may start elsewhere: give them the folder as a whole path.
            std::error_code ec;
            std::filesystem::path root = std::filesystem::absolute(e->Assets().Root(), ec);
            // If the whole path cannot be made, the root goes on as the engine gave it.
            options.assets = ec ? e->Assets().Root() : root;
        }
    return std::make_unique<WorkerOddsJob>(std::move(options));
}
