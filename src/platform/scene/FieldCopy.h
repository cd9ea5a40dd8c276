#pragma once
// Copies authored fields between two objects of the same type through their
// field visitors. References found in `remap` are redirected to their
// counterparts; the rest are copied as they are.
#include <functional>
#include <unordered_map>

#include "platform/scene/Fields.h"

using VisitFn = std::function<void(FieldVisitor&)>;
using RemapTable = std::unordered_map<const Object*, Object*>;

void CopyFields(const VisitFn& visitSource, const VisitFn& visitDest, const RemapTable* remap);
