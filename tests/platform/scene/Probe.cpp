/*
 * Keeps one call log per process, created on first use.
 */
#include "Probe.h"

#include "platform/scene/Types.h"

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

void RegisterProbeTypes() { Types::RegisterComponent<Probe>("Probe"); }
