#pragma once
// The registry of numbered groups: every spawned object joins the group
// chosen in the spawner's selector; NPCs pick enemies from the other groups.
#include <map>
#include <vector>

#include "platform/scene/Component.h"

class GroupManager : public Component {
public:
    static GroupManager* Instance;

    // Appends the object to the group (creating it) and sets its GroupIdentity,
    // adding one when it has none. An object already in another group stays there too.
    void AddToGroup(int GroupID, SceneObject* Object);
    // Every group id ever registered, in order of first registration.
    std::vector<int> GetGroupIDs() const;
    // The live list of the group with destroyed members removed; a new empty
    // list for an id never registered. Callers must not alter the live list.
    std::vector<Ref<SceneObject>>& GetGroup(int GroupID);

    void OnCreate() override;
    void OnDestroy() override;

private:
    std::map<int, std::vector<Ref<SceneObject>>> Groups;
    std::vector<int> order_;
    std::vector<Ref<SceneObject>> empty_;
};
