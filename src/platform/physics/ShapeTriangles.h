#pragma once
// Local-space triangle soups of the primitive shapes, counter-clockwise seen
// from outside, appended to existing arrays (indices offset accordingly).
#include <vector>

#include "platform/math/Math.h"

void AppendBoxTriangles(Vector3 center, Vector3 size, std::vector<Vector3>& vertices, std::vector<int>& indices);
// A capsule along `axis` (0 x, 1 y, 2 z), `height` end to end; a sphere when
// the height is at most twice the radius.
void AppendCapsuleTriangles(Vector3 center, float radius, float height, int axis, std::vector<Vector3>& vertices,
                            std::vector<int>& indices);
