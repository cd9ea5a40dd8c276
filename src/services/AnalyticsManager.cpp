#include "AnalyticsManager.h"

#include "platform/log/Log.h"
#include "platform/scene/Template.h"

AnalyticsManager* AnalyticsManager::instance_ = nullptr;

void AnalyticsManager::OnStart() {
    instance_ = this;
    Ref<AnalyticsManager> self(this);
    analytics::Sdk::CheckAndFixDependenciesAsync([self](analytics::DependencyStatus status) {
        AnalyticsManager* m = self.Get();
        if (status == analytics::DependencyStatus::Available) {
            if (m) m->_app = analytics::Sdk::DefaultInstance();
        } else {
            Log::Error(std::string("Could not resolve all analytics dependencies: ") +
                       analytics::DependencyStatusName(status));
        }
    });
    DontDestroyOnLoad(&Owner());
}

void AnalyticsManager::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void AnalyticsManager::SendEvent(const std::string& name, const std::string& parameter, const std::string& value) {
    if (!instance_ || !instance_->IsAlive()) return;
    analytics::Sdk::LogEvent(analytics::kEventSelectContent, {analytics::Parameter::String(parameter, value)});
    Log::Info("Send " + name + " " + parameter + " " + value);
}
