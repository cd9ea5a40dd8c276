#pragma once
// Runs the analytics service's main-thread continuations once per frame.
#include "platform/scene/EngineModule.h"

class AnalyticsModule final : public EngineModule {
public:
    ~AnalyticsModule() override;
    const char* ModuleName() const override { return "analytics"; }
    void PollInput() override;
};
