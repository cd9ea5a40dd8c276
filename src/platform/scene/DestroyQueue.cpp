#include "DestroyQueue.h"

namespace {
constexpr double kTimeEpsilon = 1e-6;
}

void DestroyQueue::Add(Object& target, double due) { pending_.push_back({Ref<Object>(&target), due}); }

std::vector<Ref<Object>> DestroyQueue::TakeDue(double gameTime) {
    std::vector<Ref<Object>> due;
    auto keep = pending_.begin();
    for (auto& p : pending_) {
        if (!p.target) continue;
        if (gameTime >= p.due - kTimeEpsilon) due.push_back(p.target);
        else *keep++ = p;
    }
    pending_.erase(keep, pending_.end());
    return due;
}

void DestroyQueue::Bury(std::unique_ptr<Object> dead) { graveyard_.push_back(std::move(dead)); }

void DestroyQueue::ClearGraveyard() {
    // Destructors of buried objects never run hooks, but move the vector out
    // first so nothing they do can touch a half-cleared graveyard.
    auto dead = std::move(graveyard_);
    graveyard_.clear();
    dead.clear();
}
