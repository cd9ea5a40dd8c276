// --record and --replay (not built yet: refused with a message).
#include <cstdio>

#include "game/modes/RunModes.h"

namespace run_modes {
int PrepareRecordOrReplay(const Request& request, AppOptions&) {
    if (request.record.empty() && request.replay.empty()) return kGoOn;
    std::fprintf(stderr, "sandbox: --record and --replay are not available in this build\n");
    return 2;
}
}  // namespace run_modes
