#include "DecisionTypes.h"

void RegisterDecisionTypes() {}
