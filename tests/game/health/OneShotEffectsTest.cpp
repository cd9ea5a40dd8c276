// One-shot effects (splinters, shards, explosions with their smoke and
// sparks) play, then remove themselves; one that has not played is kept.
#include <functional>

#include "health/HealthManager.h"
#include "support/SpawnerRig.h"

namespace {
class OneShotEffects : public SpawnerRig {
protected:
    // Every object in the scene named `name`, at any depth.
    int CountEverywhere(const std::string& name) {
        int n = 0;
        // A std::function, because the lambda has to call itself by name.
        std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
            // Objects already marked for destruction are left out, so an effect counts as gone
            // from the moment it is told to go.
            if (o.name == name && !o.IsDestroying()) ++n;
            for (int i = 0; i < o.ChildCount(); ++i) walk(*o.Child(i));
        };
        // Starting from the scene's roots finds an effect whether it still hangs under its prop or
        // has been moved out of it.
        for (int i = 0; i < engine->ActiveScene().RootCount(); ++i) walk(*engine->ActiveScene().Root(i));
        return n;
    }
    SceneObject* Place(const std::string& templ, Vector3 at) {
        return Instantiate(engine->Assets().Load<Template>(templ), at, Quaternion::identity());
    }
    // Sends the damage as an upward message without an origin, so the health may sit on the object
    // or on an ancestor.
    void Hit(SceneObject* o, float damage) {
        HealthManager::DamageInfo info(o->GetTransform().Position(), Vector3::up(), damage, nullptr, nullptr);
        o->SendMessageUpwards("HitCallback", info);
    }
};

TEST_F(OneShotEffects, EffectsOfBrokenAndExplodedPropsAreGoneAfterPlaying) {
    struct Case {
        const char* templ;
        const char* effect;
    };
    const Case cases[] = {
        {"templates/props/breakable_crate", "Splinters"},
        {"templates/props/glass_pane", "Shards"},
        {"templates/props/red_barrel", "Explosion"},
        {"templates/props/mine", "Explosion"},
    };
    Build();
    // The props share one scene, so a leftover would spoil a later case: an explosion kept from
    // the barrel would make the mine's count 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        SceneObject* prop = Place(c.templ, {0, 0.6f, 4});
        Frames(5);
        Hit(prop, 1000);
        Frames(3);
        EXPECT_EQ(CountEverywhere(c.effect), 1) << "the effect plays first";
        engine->Advance(20.0f);
        EXPECT_EQ(CountEverywhere(c.effect), 0) << "and is gone once it has played";
        EXPECT_EQ(CountEverywhere("Smoke") + CountEverywhere("Sparks"), 0);
    }
}

TEST_F(OneShotEffects, AnEffectThatHasNotPlayedStaysWithItsProp) {
    Build();
    Place("templates/props/breakable_crate", {0, 0.6f, 4});
    // Five seconds without a hit: an effect that removed itself by age alone, played or not, would
    // be missing here.
    engine->Advance(5.0f);
    EXPECT_EQ(CountEverywhere("Splinters"), 1);
}
}  // namespace
