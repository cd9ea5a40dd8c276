/*
 * Each tick lowers the alpha of the image found at start by the frame's time, and passes the
 * result to the group opacity until the object is destroyed.
 */
#include "HeadShotHUDFader.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/Time.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Image.h"

void HeadShotHUDFader::OnStart() { headshotCrosshair.Reset(GetComponent<Image>()); }

void HeadShotHUDFader::Tick() {
    Image* image = headshotCrosshair.Get();
    if (!image) return;
    image->color.a -= Time::DeltaTime();
    // The last subtraction can take the image's alpha below 0, so the group gets a clamped copy.
    if (auto* group = GetComponent<GroupOpacity>()) group->alpha = std::max(0.0f, image->color.a);
    if (image->color.a <= 0) Destroy(&Owner());
}
