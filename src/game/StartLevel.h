#pragma once
// Loads a scene by build index as soon as it starts: the stand-in main menu
// goes straight to the level.
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

class StartLevel : public Component {
public:
    int buildIndex = 1;
    void OnStart() override { Engine::Get().LoadScene(buildIndex); }
    void VisitFields(FieldVisitor& v) override { v("buildIndex", buildIndex); }

    // True while the active scene holds an enabled StartLevel on an active
    // object: that scene is about to hand over to another one, so whatever is
    // placed in it now goes with it.
    static bool Waiting(Engine& engine) {
        for (StartLevel* s : engine.FindObjectsOfType<StartLevel>())
            if (s->Enabled()) return true;
        return false;
    }
};
