#pragma once
// The box used to place a spawnable's preview: its full size and the vector
// from the object's origin to the box's centre.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class BoundsCalculator : public Component {
public:
    Vector3 boundsSize{1, 1, 1};
    Vector3 boundsOffset;

    Vector3 BoundsSize() const { return boundsSize; }
    void SetBoundsSize(Vector3 v) { boundsSize = v; }
    Vector3 BoundsOffset() const { return boundsOffset; }
    void SetBoundsOffset(Vector3 v) { boundsOffset = v; }

    // Authoring: the merged world box of every renderer on the object and its
    // descendants gives boundsSize (the offset is left alone). With no
    // renderer, warns "No renderers found to calculate bounds." and changes nothing.
    void CalculateBounds();
    // The box centred on the object's position with size boundsSize.
    Bounds GetBounds() const;

    void VisitFields(FieldVisitor& v) override {
        v("boundsSize", boundsSize);
        v("boundsOffset", boundsOffset);
    }
};
