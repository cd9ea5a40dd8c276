// --odds and --odds-worker (not built yet: refused with a message).
#include <cstdio>

#include "game/modes/RunModes.h"

namespace run_modes {
int RunOdds(const Request& request, const AppOptions&) {
    if (request.odds.empty()) return kGoOn;
    std::fprintf(stderr, "sandbox: --odds is not available in this build\n");
    return 2;
}
int PrepareOddsWorker(const Request& request, AppOptions&) {
    if (request.oddsWorker.empty()) return kGoOn;
    std::fprintf(stderr, "sandbox: --odds-worker is not available in this build\n");
    return 2;
}
}  // namespace run_modes
