#pragma once
// The saved-count store: records of uses left per catalogue entry, kept in
// the preference store under "SpawnerData" as compact JSON, for example
// {"purchasedList":[{"name":"Mine","count":3}]}.
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Fields.h"

struct SaveObjectJSON {
    std::string name;
    int count = 0;
    void VisitFields(FieldVisitor& v) {
        v("name", name);
        v("count", count, AtLeast(0));
    }
};

struct SaveJSON {
    // Absent until first looked up or loaded, as the stored format allows.
    std::optional<std::vector<SaveObjectJSON>> purchasedList;

    // A copy of the first record named n, or an empty record; creates the list when absent.
    SaveObjectJSON GetPurchaseByName(const std::string& n);
    void VisitFields(FieldVisitor& v);
};
