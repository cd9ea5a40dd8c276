#pragma once
// Lays the active children of its object out as a grid of equal cells, in
// sibling order, left to right and top to bottom, as many columns as the
// object's width holds (at least one), the grid centred across it. The
// object's own height grows to the rows, so a scroll view around it can
// scroll through all of them. Children that are hidden take no cell (a slot
// being removed at the end of the frame leaves no gap).
//
// Runs every late tick (the width follows the screen); Arrange() does it at once.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class SlotGrid : public Component {
public:
    Vector2 cellSize{150, 180};  // canvas units
    Vector2 spacing{16, 16};
    float padding = 16;          // around the grid

    void Arrange();
    // Columns that fit a width (canvas units).
    int ColumnsFor(float width) const;

    void LateTick() override { Arrange(); }
    void VisitFields(FieldVisitor& v) override;
};
