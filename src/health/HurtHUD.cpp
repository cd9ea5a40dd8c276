/*
 * Keeps the values handed to Setup and lists them for field visitors; a second Setup replaces all
 * four.
 */
#include "HurtHUD.h"

void HurtHUD::Setup(SceneObject* canvas_, Template* hurtPrefab_, float decayFactor_, SceneObject* player_) {
    canvas = canvas_;
    hurtPrefab = hurtPrefab_;
    decayFactor = decayFactor_;
    player = player_;
}

void HurtHUD::VisitFields(FieldVisitor& v) {
    v("canvas", canvas);
    v("hurtPrefab", hurtPrefab);
    v("decayFactor", decayFactor);
    v("player", player);
}
