#pragma once
// Pointer events routed by the UI to the top-most widget under a pointer.
// A pointer is the mouse (id kMousePointer) or one finger (its finger id).
// Positions are screen pixels with the origin at the bottom-left corner and
// y upwards, as the Input facade reports them.
#include "platform/math/Vector2.h"

class SceneObject;

struct PointerEvent {
    static constexpr int kMousePointer = -1;
    int pointerId = kMousePointer;
    Vector2 position;       // where the pointer is now
    Vector2 pressPosition;  // where it went down
    Vector2 delta;          // movement since the last event of this pointer
    Vector2 scroll;         // OnScroll: wheel notches this frame, y positive away from the user
    SceneObject* hit = nullptr;  // the object whose graphic was hit (may be a child of the receiver)
};

// Components that take pointer events implement this. Events go to the
// first object, from the hit graphic's object upwards, that carries an
// enabled handler; every handler on that object gets them. Drags go to the
// first such object whose handler says HandlesDrag(). Up always goes to the
// object that got the down; Click follows when the pointer is released over
// that same object.
class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual bool HandlesDrag() const { return false; }
    // Pixels a pressed pointer must move before a drag begins (and the click is off).
    virtual float DragThreshold() const { return 10; }
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    // The mouse wheel over the widget; goes to the first object upwards that handles it.
    virtual bool HandlesScroll() const { return false; }
    virtual void OnScroll(const PointerEvent&) {}
};
