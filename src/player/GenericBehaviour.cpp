#include "GenericBehaviour.h"

#include <typeindex>
#include <unordered_map>

#include "BasicBehaviour.h"
#include "platform/anim/AnimationController.h"

int GenericBehaviour::CodeOfType(const std::type_info& type) {
    // Codes are handed out in the order classes first ask, from 1, and kept
    // for the run: they only have to tell classes apart.
    static std::unordered_map<std::type_index, int> codes;
    auto [it, added] = codes.try_emplace(std::type_index(type), static_cast<int>(codes.size()) + 1);
    return it->second;
}

void GenericBehaviour::OnCreate() {
    behaviourManager = GetComponent<BasicBehaviour>();
    speedFloat = AnimationController::ParameterId("Speed");
    canSprint = true;
    behaviourCode = CodeOfType(typeid(*this));
}
