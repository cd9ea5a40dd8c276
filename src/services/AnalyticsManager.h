#pragma once
// Starts the analytics service once and reports what the user does.
#include <string>

#include "platform/analytics/AnalyticsSdk.h"
#include "platform/scene/Component.h"

// The newest manager whose start hook ran is the instance. When the instance
// is destroyed, the manager it replaced becomes the instance again if it
// still lives (else there is none): a duplicate that is removed right after
// it started never leaves the game without a manager.
class AnalyticsManager : public Component {
public:
    static AnalyticsManager* Instance() { return instance_; }
    analytics::App* _app = nullptr;

    // Reports one event: the service's select-content event with one string
    // parameter, and the log line "Send <name> <parameter> <value>".
    static void SendEvent(const std::string& name, const std::string& parameter, const std::string& value);

    void OnStart() override;
    void OnDestroy() override;

private:
    static AnalyticsManager* instance_;
    Ref<AnalyticsManager> previous_;  // the instance this one replaced
};
