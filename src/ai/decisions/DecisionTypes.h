#pragma once
// Registers the decisions and the alert manager by type name.
void RegisterDecisionTypes();
