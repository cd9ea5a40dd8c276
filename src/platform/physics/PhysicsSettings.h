#pragma once
// World settings authored in a scene, on any object: the kill height. A
// dynamic body whose object falls below it has left the level for good (it
// was thrown over a wall, or sank through something); its root object is
// destroyed with a log line naming it, unless a component of that root
// answers the message "FellBelowKillHeight" by setting the bool its
// argument points at (MessageArg(bool*)): then the root stays, and what
// happens to it is that component's to decide. The settings component enabled last
// rules; while none is enabled, nothing is removed.
//
// A non-finite kill height is refused with a warning and the previous value
// stays. Units: metres, world y.
#include "platform/scene/Component.h"

class PhysicsSettings final : public Component {
public:
    float KillHeight() const { return killHeight_; }
    void SetKillHeight(float y);

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float killHeight_ = -50.0f;
};
