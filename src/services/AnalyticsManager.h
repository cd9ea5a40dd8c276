#pragma once
// Starts the analytics service once and reports what the user does.
#include <string>

#include "platform/analytics/AnalyticsSdk.h"
#include "platform/scene/Component.h"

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
};
