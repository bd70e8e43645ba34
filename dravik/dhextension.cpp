#include "dhextension.h"

// DHExtension's code is inline in its header so that every plug-in compiles the same copy;
// this file gives the library the class's meta-object and signals.
