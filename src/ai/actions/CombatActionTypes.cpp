#include "CombatActionTypes.h"

void RegisterCombatActionTypes() {}
