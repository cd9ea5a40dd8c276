/*
 * Keeps the player's health and mirrors it to the HUD. OnCreate records the starting health and
 * finds the panel's parts. TakeDamage and Heal change the number and call UpdateHealthBar, which
 * resizes the main bar at once, while Tick lets the trailing bar shrink towards it. A lethal hit
 * and a fall below the kill height both end in Kill, whose isKilled flag limits it to one run. The
 * HUD parts are tested for null where they are used, so the health logic does not depend on them.
 */
#include "PlayerHealth.h"

#include <algorithm>
#include <cmath>

#include "health/BlinkHUD.h"
#include "health/HurtHUD.h"
#include "health/SceneFadeInOut.h"
#include "health/SpawnEffect.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/Audio.h"
#include "platform/log/Log.h"
#include "platform/math/LayerMask.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Random.h"
#include "platform/scene/Time.h"
#include "platform/scene/Types.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"

void (*PlayerHealth::switchOffControls)(SceneObject& player) = nullptr;

namespace {
// Health as the label shows it: truncated toward zero, so -0.5 reads 0 and
// 29.9 reads 29. Values beyond any real health are held to a long range.
std::string HealthText(float health) {
    // Converting NaN to an integer is undefined behaviour, and the clamp below would not remove
    // it.
    if (std::isnan(health)) return "0";
    const double t = std::trunc(std::clamp(static_cast<double>(health), -1e15, 1e15));
    return std::to_string(static_cast<long long>(t));
}
}  // namespace

void PlayerHealth::VisitFields(FieldVisitor& v) {
    HealthManager::VisitFields(v);
    v("health", health);
    v("criticalHealth", criticalHealth);
    v("healthHUD", healthHUD);
    v("deathClip", deathClip);
    v("hitClips", hitClips);
    v("hurtPrefab", hurtPrefab);
    v("decayFactor", decayFactor);
}

void PlayerHealth::OnCreate() {
    // The health at creation becomes both the ceiling for Heal and the divisor for the bar's
    // width.
    totalHealth = health;
    if (!healthHUD) healthHUD = Engine::Get().Find(kHealthHUDPath);
    SceneObject* panel = healthHUD.Get();
    if (!panel) {
        Log::Warning(std::string("PlayerHealth on \"") + Owner().name + "\": no health panel at \"" + kHealthHUDPath +
                     "\"; health works but is not drawn");
    } else {
        auto part = [&](const char* path) -> SceneObject* {
            SceneObject* o = panel->FindChild(path);
            if (!o) Log::Warning(std::string("PlayerHealth: the health panel \"") + panel->name + "\" has no \"" + path + "\"");
            return o;
        };
        if (SceneObject* o = part("Bloodframe")) criticalHud = o->GetComponent<BlinkHUD>();
        if (SceneObject* o = part("HealthBar/Bar")) healthBar = o->GetComponent<UiRect>();
        if (SceneObject* o = part("HealthBar/Placeholder")) placeHolderBar = o->GetComponent<UiRect>();
        if (SceneObject* o = part("HealthBar/Label")) healthLabel = o->GetComponent<Label>();
    }
    // The authored width stands for full health, so it has to be read before UpdateHealthBar first
    // resizes the bar.
    if (UiRect* bar = healthBar.Get()) originalBarScale = bar->Width();
    if (Label* label = healthLabel.Get()) label->SetText(HealthText(health));
    if (HurtHUD* hurt = Owner().AddComponent<HurtHUD>()) {
        hurtHUD = hurt;
        hurt->Setup(panel, hurtPrefab.Get(), decayFactor, &Owner());
    }
}

void PlayerHealth::TakeDamage(Vector3 location, Vector3, float damage, Collider*, SceneObject*) {
    health -= damage;
    UpdateHealthBar();
    if (health <= 0) {
        Kill();
    } else if (health <= criticalHealth && !critical) {
        critical = true;
        if (BlinkHUD* blink = criticalHud.Get()) blink->StartBlink();
    }
    // An empty list has no index to draw, so the hit is then silent.
    if (!hitClips.empty())
        Audio::PlayClipAtPoint(hitClips[Random::Range(0, static_cast<int>(hitClips.size()))], location, 0.1f);
}

void PlayerHealth::Heal(float dmg) {
    // With health 90, a starting health of 100 and dmg 30, the result is held to 100.
    health = std::min(health + dmg, totalHealth);
    // Strictly above, to mirror the <= test in TakeDamage: healing to exactly the default
    // criticalHealth of 30 leaves the frame blinking.
    if (health > criticalHealth)
        if (BlinkHUD* blink = criticalHud.Get()) blink->StopBlinking();
    UpdateHealthBar();
}

// With a full width of 200 and health 45 of 100, the bar becomes 90 wide.
void PlayerHealth::UpdateHealthBar() {
    if (Label* label = healthLabel.Get()) label->SetText(HealthText(health));
    // A starting health of 0 or less has no share to show: the bar keeps its width.
    if (UiRect* bar = healthBar.Get(); bar && totalHealth > 0) bar->SetWidth(originalBarScale * health / totalHealth);
}

void PlayerHealth::Tick() {
    UiRect* trail = placeHolderBar.Get();
    UiRect* bar = healthBar.Get();
    if (!trail || !bar) return;
    const float target = bar->Width();
    const float width = trail->Width();
    // Each frame closes a share of the gap, twice the frame time: from 200 towards 100 at 0.1 s a
    // frame the trail goes to 180, then 164. The cap of 1 keeps a frame longer than half a second
    // from overshooting. A trail at or below the bar is left alone, so it does not follow the bar
    // up after healing.
    if (width > target) trail->SetWidth(width + (target - width) * std::min(2 * Time::DeltaTime(), 1.0f));
}

bool PlayerHealth::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "FellBelowKillHeight") {
        // The argument may carry a pointer to a flag of the sender; writing true through it
        // answers that this object is to be kept. Both pointer levels are checked, so a message
        // without a flag still leads to the death below.
        if (bool* const* keep = arg.As<bool*>(); keep && *keep) **keep = true;
        if (auto* body = GetComponent<PhysicsBody>()) {
            body->SetVelocity(Vector3::zero());
            body->SetKinematic(true);
        }
        // The reason goes first, because Kill reports killReason to analytics.
        SendKillReason("fall");
        Kill();
        return true;
    }
    return HealthManager::ReceiveMessage(name, arg);
}

void PlayerHealth::Kill() {
    if (isKilled) return;
    // Set before the steps below, so a call to Kill made from inside any of them ends at the guard
    // above.
    isKilled = true;
    AnalyticsManager::SendEvent("Player", "DeathReason", killReason);
    AdsManager::ShowBanner();
    dead = true;
    SceneObject& player = Owner();
    player.SetLayer(LayerMask::NameToLayer("Default"));
    player.SetTag("Untagged");
    if (SceneObject* panel = healthHUD.Get()) {
        panel->SetActive(false);
        // The weapon HUD is not part of the health panel but its sibling, so it is reached through
        // their common parent.
        if (SceneObject* parent = panel->Parent())
            if (SceneObject* weaponHud = parent->FindChild("WeaponHUD")) weaponHud->SetActive(false);
    }
    if (auto* anim = GetComponent<AnimationController>()) {
        anim->SetBool("Aim", false);
        anim->SetBool("Cover", false);
        anim->SetFloat("Speed", 0.0f);
    }
    if (switchOffControls) switchOffControls(player);
    // Enabling the waiting SpawnEffect starts the dissolve, and its later ticks drive the fade
    // that reloads the level.
    if (auto* dissolve = player.GetComponentInChildren<SpawnEffect>(true)) dissolve->SetEnabled(true);
    Audio::PlayClipAtPoint(deathClip, GetTransform().Position(), 5.0f);
    // The GroupOpacity is looked for two levels above the panel; if a link of that chain is
    // absent, this last step is skipped.
    if (SceneObject* panel = healthHUD.Get())
        if (SceneObject* parent = panel->Parent())
            if (SceneObject* grand = parent->Parent())
                if (auto* group = grand->GetComponent<GroupOpacity>()) group->SetEnabled(true);
}

void RegisterPlayerHealthTypes() {
    Types::RegisterComponent<PlayerHealth>("PlayerHealth");
    Types::RegisterComponent<BlinkHUD>("BlinkHUD");
    Types::RegisterComponent<SpawnEffect>("SpawnEffect");
    Types::RegisterComponent<SceneFadeInOut>("SceneFadeInOut");
    Types::RegisterComponent<HurtHUD>("HurtHUD");
}
