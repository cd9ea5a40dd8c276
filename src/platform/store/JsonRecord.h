#pragma once
// "Records of public fields" as compact JSON, for stored preferences.
//
// Writing: members in field order, no whitespace ({"name":"Mine","count":3}).
// Reading: members in any order, unknown members ignored, missing members
// keep the default of a freshly constructed record. A text that is not JSON,
// or a member of the wrong kind, fails the read and leaves the record as it was.
// A value of the right kind that its field refuses (a count beyond the
// field's type or range, a number beyond double range) is logged as a warning
// naming `source` and the JSON path; the field keeps its default, and a list
// element holding such a value is left out while the rest of the list loads.
//
// Error tier: content (stored preferences); nothing here throws.
#include <string>
#include <string_view>

#include "platform/scene/FieldCopy.h"

std::string RecordToJson(const VisitFn& visit);
// `source` names the text in messages ("preference SpawnerData").
bool RecordFromJson(std::string_view text, const VisitFn& visit, std::string* error = nullptr,
                    std::string_view source = "record");

template <class T>
std::string ToJson(T& record) {
    return RecordToJson([&](FieldVisitor& v) { record.VisitFields(v); });
}

template <class T>
bool FromJson(std::string_view text, T& record, std::string* error = nullptr, std::string_view source = "record") {
    T fresh{};
    if (!RecordFromJson(text, [&](FieldVisitor& v) { fresh.VisitFields(v); }, error, source)) return false;
    record = std::move(fresh);
    return true;
}
