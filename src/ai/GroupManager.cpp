/*
 * Keeps scene objects in lists by group id, reached through one global pointer. AddToGroup fills a
 * list and stamps the object's GroupIdentity; GetGroup prunes dead handles as it reads.
 */
#include "GroupManager.h"

#include <algorithm>

#include "GroupIdentity.h"

GroupManager* GroupManager::Instance = nullptr;

void GroupManager::OnCreate() { Instance = this; }

void GroupManager::OnDestroy() {
    // Another manager may have taken Instance over since; its pointer must survive this one's end.
    if (Instance == this) Instance = nullptr;
}

void GroupManager::AddToGroup(int GroupID, SceneObject* object) {
    if (!object) return;
    auto it = Groups.find(GroupID);
    if (it == Groups.end()) {
        it = Groups.emplace(GroupID, std::vector<Ref<SceneObject>>{}).first;
        // The map sorts by id, so first-come order is kept here: 5 then 2 stays 5, 2.
        order_.push_back(GroupID);
    }
    it->second.emplace_back(object);
    auto* identity = object->GetComponent<GroupIdentity>();
    if (!identity) identity = object->AddComponent<GroupIdentity>();
    identity->SetID(GroupID);
}

std::vector<int> GroupManager::GetGroupIDs() const { return order_; }

std::vector<Ref<SceneObject>>& GroupManager::GetGroup(int GroupID) {
    auto it = Groups.find(GroupID);
    if (it == Groups.end()) {
        empty_.clear();
        return empty_;
    }
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<SceneObject>& r) { return !r; }), list.end());
    return list;
}
