#pragma once
// The player's health. It draws the HUD's health bar with a trailing bar that
// catches up after a hit, starts the pulsing blood frame (BlinkHUD) the first
// time health falls to criticalHealth or below, plays a hit sound per hit,
// and on death runs the death sequence once: the "Player" analytics event
// with the kill reason, the character's controls off, its body dissolving
// (SpawnEffect) and the level fader closing and reloading the level.
//
// The health panel (healthHUD) holds "Bloodframe" (with the BlinkHUD),
// "HealthBar/Bar", "HealthBar/Placeholder" and "HealthBar/Label". A player
// copied from a template cannot point at the level's HUD, so an unset
// healthHUD is looked up at creation under kHealthHUDPath. A missing panel
// or missing parts are content faults: a warning names what is missing and
// health still works without the drawing.
#include <string>
#include <vector>

#include "health/HealthManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/Template.h"

class BlinkHUD;
class HurtHUD;
class Label;
class UiRect;

class PlayerHealth : public HealthManager {
public:
    static constexpr const char* kHealthHUDPath = "PlayerUI/HUD/HealthHUD";

    float health = 100;
    float criticalHealth = 30;
    Ref<SceneObject> healthHUD;
    AssetRef<AudioClip> deathClip;
    std::vector<AssetRef<AudioClip>> hitClips;
    AssetRef<Template> hurtPrefab;
    float decayFactor = 0.8f;

    // How the death switches the character's behaviours off. The player
    // library, which knows them, sets it when it registers its types; unset,
    // the behaviours are left running.
    static void (*switchOffControls)(SceneObject& player);

    // One hit: health drops (also after death: a dead player still loses
    // health and hears the hit), at 0 or below the player dies, at
    // criticalHealth or below the blood frame starts (once per life).
    void TakeDamage(Vector3 location, Vector3 direction, float damage, Collider* bodyPart, SceneObject* origin) override;
    // Health rises by dmg, never above the starting health; above the
    // critical line the blood frame stops (and does not start again).
    void Heal(float dmg) override;
    bool IsFullLife() const { return health >= totalHealth; }
    // The death sequence; a second call does nothing.
    void Kill();
    // Thrown out of the level and fallen below the kill height, the character
    // is not removed as other bodies are: it dies there, held where it fell
    // while the level restarts.
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    // The label shows health truncated toward zero; the bar's width is its
    // full width times health / the starting health.
    void UpdateHealthBar();

    float TotalHealth() const { return totalHealth; }
    bool Critical() const { return critical; }
    bool IsKilled() const { return isKilled; }
    float OriginalBarScale() const { return originalBarScale; }
    BlinkHUD* CriticalHud() const { return criticalHud.Get(); }
    UiRect* HealthBar() const { return healthBar.Get(); }
    UiRect* PlaceHolderBar() const { return placeHolderBar.Get(); }
    Label* HealthLabel() const { return healthLabel.Get(); }

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void Tick() override;

private:
    float totalHealth = 0;
    Ref<BlinkHUD> criticalHud;
    Ref<UiRect> healthBar;
    Ref<UiRect> placeHolderBar;
    Ref<Label> healthLabel;
    float originalBarScale = 0;
    bool critical = false;
    Ref<HurtHUD> hurtHUD;
    bool isKilled = false;
};

// Registers PlayerHealth, BlinkHUD, SpawnEffect, SceneFadeInOut and HurtHUD.
void RegisterPlayerHealthTypes();
