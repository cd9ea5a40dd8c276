#pragma once
// Registers the navigation components (NavAgent, NavSurface) by class name
// so templates and scenes can name them.
void RegisterNavTypes();
