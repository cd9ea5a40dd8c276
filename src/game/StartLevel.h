#pragma once
// Loads a scene by build index as soon as it starts: the stand-in main menu
// goes straight to the level.
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"

class StartLevel : public Component {
public:
    int buildIndex = 1;
    void OnStart() override { Engine::Get().LoadScene(buildIndex); }
    void VisitFields(FieldVisitor& v) override { v("buildIndex", buildIndex); }
};
