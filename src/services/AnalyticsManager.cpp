#include "AnalyticsManager.h"

#include "platform/log/Log.h"
#include "platform/scene/Template.h"

AnalyticsManager* AnalyticsManager::instance_ = nullptr;

void AnalyticsManager::OnStart() {
    // A copy that is already on its way out (the services object a level
    // brings along, which the ad manager removes because one survives from
    // the menu) never takes over: its destroy hook would leave no manager.
    if (Owner().IsDestroying()) return;
    if (instance_ != this) previous_ = instance_;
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
    // A copy removed soon after it started (the level's services object, which
    // the ad manager removes at the end of the frame after the load) hands the
    // instance back to the manager it replaced, if that one still lives.
    if (instance_ == this) instance_ = previous_.Get();
}

void AnalyticsManager::SendEvent(const std::string& name, const std::string& parameter, const std::string& value) {
    if (!instance_ || !instance_->IsAlive()) return;
    analytics::Sdk::LogEvent(analytics::kEventSelectContent, {analytics::Parameter::String(parameter, value)});
    Log::Info("Send " + name + " " + parameter + " " + value);
}
