#pragma once

#include "dhextensionid.h"

// The descriptors of the four harmonic-module extensions (all "Accessory Primary", library
// "HarmonicPlugin.dll", version "1.0.24.1700"). The plug-in lists them and each extension
// returns its own.
namespace HarmonicDescriptors {

DHExtensionId shg();  // "SHG Extension": module type 0x86, system type 0
DHExtensionId shgz(); // "SHG-Zephra Extension": 0x90, system type 0
DHExtensionId thgi(); // "THGi Extension": 0x93, system type 0
DHExtensionId thg();  // "THG Extension": 0x8D, system types 0 to 15 in ascending order

} // namespace HarmonicDescriptors
