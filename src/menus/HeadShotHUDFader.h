#pragma once
// The head-shot notice: the image on its own object loses one unit of alpha
// per second of game time, and the notice removes itself once the alpha is
// 0 or below (a notice that starts at alpha 1 lives one second). A group
// opacity on the notice, when it has one, follows the image's alpha, so
// the notice's text fades with it.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class Image;

class HeadShotHUDFader : public Component {
public:
    Ref<Image> headshotCrosshair;

protected:
    void OnStart() override;
    void Tick() override;
};
