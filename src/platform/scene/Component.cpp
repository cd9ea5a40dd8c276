/*
 * Passes a component's requests on to its object or to the engine. Name, tag, transform and
 * messages go through Owner(), which yields the engine's placeholder when there is no owner.
 * Timers and routines go straight to the engine, so those calls need it to be running.
 */
#include "Component.h"

#include "platform/log/Check.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

SceneObject& Component::Owner() const {
    if (SANDBOX_CHECK(owner_, "a component that was never added to an object was asked for its object: add it with "
                              "SceneObject::AddComponent first"))
        return *owner_;
    // The return type is a reference, so the failed check still has to give callers an object to
    // work on.
    return Engine::Get().Placeholder();
}

Transform& Component::GetTransform() const { return Owner().GetTransform(); }
const std::string& Component::Name() const { return Owner().name; }
bool Component::CompareTag(std::string_view tag) const { return Owner().CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is set before the engine is told, so code reacting to the change sees the new
    // value. Without an engine, an owner or a scene the flag still changes, but nothing is
    // notified.
    if (Engine* e = Engine::TryGet(); e && owner_ && owner_->OwningScene()) e->OnEnabledChanged(*this);
}

void Component::SendMessage(std::string_view name, const MessageArg& arg) const { Owner().SendMessage(name, arg); }
void Component::SendMessageUpwards(std::string_view name, const MessageArg& arg) const {
    Owner().SendMessageUpwards(name, arg);
}

bool Component::ReceiveMessage(std::string_view, const MessageArg&) { return false; }

// Passes -1 where InvokeRepeating passes its rate, so InvokeRepeating with a rate of -1 makes the
// same engine call.
void Component::Invoke(std::string_view name, float delay) { Engine::Get().Invoke(*this, name, delay, -1.0f); }
void Component::InvokeRepeating(std::string_view name, float delay, float rate) {
    Engine::Get().Invoke(*this, name, delay, rate);
}
void Component::CancelInvoke(std::string_view name) { Engine::Get().CancelInvoke(*this, name); }
void Component::CancelInvoke() { Engine::Get().CancelInvoke(*this, ""); }
bool Component::IsInvoking(std::string_view name) const { return Engine::Get().IsInvoking(*this, name); }
bool Component::IsInvoking() const { return Engine::Get().IsInvoking(*this, ""); }

RoutineHandle Component::StartRoutine(Routine routine) { return Engine::Get().StartRoutine(*this, std::move(routine)); }
// Only the handle identifies the routine here, whereas StopAllRoutines selects by component.
void Component::StopRoutine(RoutineHandle h) { Engine::Get().StopRoutine(h); }
void Component::StopAllRoutines() { Engine::Get().StopRoutinesOf(*this); }
