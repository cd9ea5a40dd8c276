#pragma once
// The damage contract shared by everything that can be hurt. A source either
// finds the HealthManager on the struck object (or its nearest ancestor with
// one), names itself with SendKillReason and calls TakeDamage; or it sends the
// upward named message "HitCallback" with a DamageInfo from the collider it
// struck, which every HealthManager on that object and its ancestors receives.
#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Collider;

class HealthManager : public Component {
public:
    struct DamageInfo {
        Vector3 location;
        Vector3 direction;
        float damage = 0;
        Ref<Collider> bodyPart;
        Ref<SceneObject> origin;
        DamageInfo(Vector3 location_, Vector3 direction_, float damage_, Ref<Collider> bodyPart_, Ref<SceneObject> origin_)
            : location(location_), direction(direction_), damage(damage_), bodyPart(std::move(bodyPart_)),
              origin(std::move(origin_)) {}
    };

    bool dead = false;

    // One hit. The base class ignores it.
    virtual void TakeDamage(Vector3 location, Vector3 direction, float damage, Collider* bodyPart, SceneObject* origin);
    // Restores health. The base class ignores it.
    virtual void Heal(float dmg);
    void SendKillReason(const std::string& reason) { killReason = reason; }
    // The receiver of "HitCallback": the attacker's name becomes the kill
    // reason ("null" without a live attacker), then the hit is taken.
    void HitCallback(const DamageInfo& damageInfo);
    const std::string& KillReason() const { return killReason; }

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override { v("dead", dead); }

    // The HealthManager on an object, else on its nearest ancestor that has one.
    static HealthManager* FindOn(SceneObject* obj);

protected:
    std::string killReason = "none";
};
