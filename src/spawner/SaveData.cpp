#include "SaveData.h"

SaveObjectJSON SaveJSON::GetPurchaseByName(const std::string& n) {
    if (!purchasedList) purchasedList.emplace();
    for (auto& r : *purchasedList)
        if (r.name == n) return r;
    return {};
}

void SaveJSON::VisitFields(FieldVisitor& v) {
    // A missing list reads and writes as the empty list.
    if (!purchasedList) purchasedList.emplace();
    v("purchasedList", *purchasedList);
}
