#include "Object.h"

#include "platform/scene/Engine.h"
#include "platform/scene/ProcessState.h"

namespace {
int g_nextId = 1;

int NextId() {
    // Ids start again at 1 with the process state when no engine runs: a
    // second run in one process hands out the same ids as the first, so
    // whatever keeps an id (a cover's hash code, a pair of colliders) is the
    // same in both. With an engine running its objects keep theirs, and new
    // ones go on counting, so no two live objects share one.
    static const bool reset = ProcessState::AddReset("scene.instanceIds", [] {
        if (!Engine::TryGet()) g_nextId = 1;
    });
    (void)reset;
    return g_nextId++;
}
}  // namespace

Object::Object() : life_(std::make_shared<ObjectLife>()), id_(NextId()) {}

Object::~Object() { life_->alive = false; }
