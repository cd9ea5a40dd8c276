#pragma once
// "Records of public fields" as compact JSON, for stored preferences.
//
// Writing: members in field order, no whitespace ({"name":"Mine","count":3}).
// Reading: members in any order, unknown members ignored, missing members
// keep the default of a freshly constructed record. A text that is not JSON,
// or a member of the wrong kind, fails the read and leaves the record as it was.
#include <string>
#include <string_view>

#include "platform/scene/FieldCopy.h"

std::string RecordToJson(const VisitFn& visit);
bool RecordFromJson(std::string_view text, const VisitFn& visit, std::string* error = nullptr);

template <class T>
std::string ToJson(T& record) {
    return RecordToJson([&](FieldVisitor& v) { record.VisitFields(v); });
}

template <class T>
bool FromJson(std::string_view text, T& record, std::string* error = nullptr) {
    T fresh{};
    if (!RecordFromJson(text, [&](FieldVisitor& v) { fresh.VisitFields(v); }, error)) return false;
    record = std::move(fresh);
    return true;
}
