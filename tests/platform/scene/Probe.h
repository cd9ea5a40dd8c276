/*
 * Provides a component that writes each hook it receives to a shared list, prefixed with its
 * label, so tests can compare exact call orders. It also carries fields of many kinds, offered by
 * name to a field visitor, and answers two messages by logging them. Tests register the type
 * first, add probes to objects and clear the list before the part they check.
 */
#pragma once
// Test components that record what the engine does to them.
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"

// Every hook call, as "<label>.<Hook>", in order.
std::vector<std::string>& Calls();

struct ProbeRecord {
    int count = 0;
    std::string name;
    void VisitFields(FieldVisitor& v) {
        v("count", count);
        v("name", name);
    }
};

class Probe : public Component {
public:
    std::string label = "probe";
    int value = 0;
    float speed = 1.5f;
    Vector3 offset;
    Ref<SceneObject> target;
    Ref<Probe> other;
    std::vector<Ref<SceneObject>> targets;
    AssetRef<Template> prefab;
    ProbeRecord record;
    std::vector<int> numbers;
    // Not authored: must not be copied.
    int runtimeCounter = 0;

    // A new authored field must be added here as well, or visitors will not see it; runtimeCounter
    // and logTicks are left out.
    void VisitFields(FieldVisitor& v) override {
        v("label", label);
        v("value", value);
        v("speed", speed);
        v("offset", offset);
        v("target", target);
        v("other", other);
        v("targets", targets);
        v("prefab", prefab);
        v("record", record);
        v("numbers", numbers);
    }
    void OnCreate() override { Log("OnCreate"); }
    void OnStart() override { Log("OnStart"); }
    void OnEnable() override { Log("OnEnable"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void Tick() override {
        if (logTicks) Log("Tick");
    }
    void PhysicsTick() override {
        if (logTicks) Log("PhysicsTick");
    }
    void LateTick() override {
        if (logTicks) Log("LateTick");
    }
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override {
        if (name == "Hit") {
            const int* amount = arg.As<int>();
            // A missing amount is logged as -1, so a "Hit" sent without an argument gives
            // "Hit(-1)".
            Log("Hit(" + std::to_string(amount ? *amount : -1) + ")");
            return true;
        }
        if (name == "Explode") {
            // The entry ends in the game time, so tests match it by prefix.
            Log("Explode@" + std::to_string(Time::GameTime()));
            return true;
        }
        return Component::ReceiveMessage(name, arg);
    }
    bool logTicks = false;

private:
    void Log(const std::string& hook) { Calls().push_back(label + "." + hook); }
};

void RegisterProbeTypes();
