#include "MoveActionTypes.h"

void RegisterMoveActionTypes() {}
