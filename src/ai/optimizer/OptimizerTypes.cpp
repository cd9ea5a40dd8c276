#include "OptimizerTypes.h"

void RegisterOptimizerTypes() {}
