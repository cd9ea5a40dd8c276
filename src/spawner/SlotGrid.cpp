/*
 * Lays the active children out in a centred grid and fits the object's own height to it. Arrange
 * counts the active children, gets the column limit from ColumnsFor, then places each child by a
 * running index that skips hidden ones.
 */
#include "SlotGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiRect.h"

void SlotGrid::VisitFields(FieldVisitor& v) {
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("padding", padding, AtLeast(0));
}

int SlotGrid::ColumnsFor(float width) const {
    float step = cellSize.x + spacing.x;
    if (step <= 0) return 1;
    // n cells have only n - 1 gaps, so one spacing is added before dividing: width 700 with the
    // defaults gives (700 - 32 + 16) / 166 = 4.12, so 4 columns.
    int n = static_cast<int>(std::floor((width - 2 * padding + spacing.x) / step));
    return std::max(1, n);
}

void SlotGrid::Arrange() {
    UiRect* own = GetComponent<UiRect>();
    if (!own) return;
    SceneObject& me = Owner();
    const float width = own->Width();
    const int columns = ColumnsFor(width);
    int shown = 0;
    for (int i = 0; i < me.ChildCount(); ++i) shown += me.Child(i)->ActiveSelf();
    const int used = std::min(columns, std::max(shown, 1));
    const float gridWidth = used * cellSize.x + (used - 1) * spacing.x;
    const float left = std::max(padding, (width - gridWidth) * 0.5f);
    int k = 0;
    for (int i = 0; i < me.ChildCount(); ++i) {
        SceneObject* child = me.Child(i);
        if (!child->ActiveSelf()) continue;
        UiRect* r = child->GetComponent<UiRect>();
        if (!r) continue;
        int row = k / columns, col = k % columns;
        ++k;
        r->anchorMin = r->anchorMax = {0, 1};
        r->pivot = {0, 1};
        r->sizeDelta = cellSize;
        r->anchoredPosition = {left + col * (cellSize.x + spacing.x), -(padding + row * (cellSize.y + spacing.y))};
    }
    // Rounds up: 7 children in 4 columns make 2 rows; no children make 0 rows and height 0.
    const int rows = (shown + columns - 1) / columns;
    own->SetHeight(rows > 0 ? 2 * padding + rows * cellSize.y + (rows - 1) * spacing.y : 0);
}
