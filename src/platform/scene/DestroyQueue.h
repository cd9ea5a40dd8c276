#pragma once
// Removals the engine has been asked for but not yet done, and the memory of
// objects already destroyed. Destroy(obj) and Destroy(obj, seconds) queue
// here; the end of the frame takes what is due. A destroyed object's memory
// is kept (buried) until the end of the frame, so code that still holds a raw
// pointer within the same frame reads a dead object rather than freed memory.
// Owned by the Engine.
#include <memory>
#include <vector>

#include "platform/scene/Object.h"

class DestroyQueue {
public:
    // Queues a removal at game time `due`; a target already queued may be
    // queued again (the earliest wins, later ones find it dead).
    void Add(Object& target, double due);
    // Removes and returns the live targets due at `gameTime`, in the order
    // they were queued; dead targets are dropped.
    std::vector<Ref<Object>> TakeDue(double gameTime);
    bool Empty() const { return pending_.empty(); }
    size_t PendingCount() const { return pending_.size(); }

    // Keeps a destroyed object's memory until ClearGraveyard.
    void Bury(std::unique_ptr<Object> dead);
    void ClearGraveyard();

private:
    struct Pending {
        Ref<Object> target;
        double due;
    };
    std::vector<Pending> pending_;
    std::vector<std::unique_ptr<Object>> graveyard_;
};
