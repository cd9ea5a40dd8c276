#pragma once
// The main menu's automatic start for scripted runs. A scenario started the
// default way (at build index 0, the menu) goes past the menu to the level
// at once, as a tap on START would but without the fade and the
// interstitial, so its commands land in the level as they always did. A run
// that names its start scene (`--scene scenes/menu`) stays there
// (StayInStartScene), so `tap` reaches the menu's buttons. In the game
// itself the component does nothing: the player starts the level from the
// menu.
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/SceneObject.h"

class StartLevel : public Component {
public:
    int buildIndex = 1;
    void VisitFields(FieldVisitor& v) override { v("buildIndex", buildIndex); }

    // A scenario that named its start scene runs there (process-wide, back
    // to passing after ResetProcessState).
    static void StayInStartScene(bool stay = true) { Stay() = stay; }

    // Asks the active scene's StartLevel to load its level at the end of the
    // next frame, unless the run stays in its start scene. True when it asked.
    static bool PassMenu(Engine& engine) {
        if (Stay()) return false;
        for (StartLevel* s : engine.FindObjectsOfType<StartLevel>())
            if (s->Enabled()) {
                s->passing_ = true;
                engine.LoadScene(s->buildIndex);
                return true;
            }
        return false;
    }

    // True while the active scene holds a StartLevel that was asked to pass
    // and has not handed over yet: whatever is placed in that scene now goes
    // with it.
    static bool Waiting(Engine& engine) {
        for (StartLevel* s : engine.FindObjectsOfType<StartLevel>())
            if (s->Enabled() && s->passing_) return true;
        return false;
    }

private:
    static bool& Stay() {
        static bool stay = false;
        static const bool reset = ProcessState::AddReset("game.stay_in_start_scene", [] { Stay() = false; });
        (void)reset;
        return stay;
    }
    bool passing_ = false;
};
