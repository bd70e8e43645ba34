#pragma once

// Registers the style sheet and images of the fluorophore classes (":/Fluorophore/images/");
// a static library's resources are not registered on their own. Safe to call often.
void initFluorophoreResources();
