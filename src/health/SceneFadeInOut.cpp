/*
 * Fades a full-screen image in either direction. Tick clears it while sceneStarting is set and
 * drops that flag when done; EndScene, called once per frame from outside, darkens it and requests
 * the load when it is nearly black. Both step the same image colour.
 */
#include "SceneFadeInOut.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/Time.h"
#include "platform/ui/Image.h"
#include "services/AdsManager.h"

void SceneFadeInOut::VisitFields(FieldVisitor& v) {
    v("fadeSpeed", fadeSpeed);
    v("nextLevel", nextLevel);
    v("sceneStarting", sceneStarting);
}

SceneFadeInOut* SceneFadeInOut::Find() {
    for (SceneObject* o : Engine::Get().FindObjectsWithTag("Finish"))
        if (auto* f = o->GetComponent<SceneFadeInOut>()) return f;
    return nullptr;
}

void SceneFadeInOut::OnCreate() { image = GetComponent<Image>(); }

void SceneFadeInOut::Tick() {
    if (!sceneStarting) return;
    Image* img = image.Get();
    if (!img) {
        sceneStarting = false;
        return;
    }
    // Each frame covers a share of what is left: at fadeSpeed 1.5 and 0.1 s a frame, alpha goes
    // from 1 to 0.85, then 0.7225. Such a fade only creeps towards its end, so the threshold below
    // finishes it.
    img->color = Color::Lerp(img->color, Color::clear(), std::clamp(fadeSpeed * Time::DeltaTime(), 0.0f, 1.0f));
    if (img->color.a <= 0.05f) {
        img->color = Color::clear();
        img->SetEnabled(false);
        sceneStarting = false;
    }
}

void SceneFadeInOut::EndScene(bool next) {
    Image* img = image.Get();
    if (!img) return;
    // Tick disables the image once it is clear, so it must be enabled again to be seen darkening.
    img->SetEnabled(true);
    img->color = Color::Lerp(img->color, Color::black(), std::clamp(fadeSpeed * Time::DeltaTime(), 0.0f, 1.0f));
    // The load happens at the end of the frame; a second call within the
    // frame must not ask for a second interstitial.
    if (img->color.a < 0.95f || loadRequested_) return;
    loadRequested_ = true;
    AdsManager::HideBanner();
    AdsManager::ShowInterstitial();
    if (next) Engine::Get().LoadScene(nextLevel);
    else Engine::Get().ReloadScene();
}
