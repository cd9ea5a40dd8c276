#include "AnalyticsModule.h"

#include "AnalyticsSdk.h"

AnalyticsModule::~AnalyticsModule() { analytics::Sdk::WaitForChecks(); }

void AnalyticsModule::PollInput() {
    // Reap finished checks so their threads do not pile up.
    analytics::Sdk::RunPendingContinuations();
}
