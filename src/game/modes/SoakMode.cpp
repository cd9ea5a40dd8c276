// --soak (not built yet: refused with a message).
#include <cstdio>

#include "game/modes/RunModes.h"

namespace run_modes {
int PrepareSoak(const Request& request, AppOptions&) {
    if (request.soakSeconds < 0) return kGoOn;
    std::fprintf(stderr, "sandbox: --soak is not available in this build\n");
    return 2;
}
}  // namespace run_modes
