#pragma once
// The level fader: a full-screen image on the object tagged "Finish". While
// the scene starts it clears from whatever colour it was authored with to
// transparent (a level authored with a clear fader opens at once); at the
// end of a level EndScene darkens it a step per frame and, once it is 95 %
// black, asks for an interstitial and loads the next level or reloads this
// one. The lerp factor per frame is fadeSpeed x the frame time (at most 1),
// so the fade runs in game time.
#include "platform/scene/Component.h"

class Image;

class SceneFadeInOut : public Component {
public:
    float fadeSpeed = 1.5f;
    int nextLevel = 1;            // build index EndScene(true) loads
    bool sceneStarting = true;
    Ref<Image> image;

    // One step of the closing fade; call it every frame until the load.
    void EndScene(bool next);
    // The fader of the level (the one on the object tagged "Finish"), or null.
    static SceneFadeInOut* Find();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void Tick() override;

private:
    bool loadRequested_ = false;
};
