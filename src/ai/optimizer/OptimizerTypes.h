#pragma once
// Registers the bot optimizer by type name.
void RegisterOptimizerTypes();
