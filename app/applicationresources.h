#pragma once

// Registers the program's own resources (licence text, logo, splash image, option-page
// images). The program's code lives in a static library whose resource object the linker would
// otherwise drop; every class that reads these resources calls this first. Cheap after the
// first call.
void initApplicationResources();
