#pragma once

#include <QMap>
#include <QMetaType>
#include <QtGlobal>

// Values that cross between the VU-50 extension and its control panel.

// The harmonics module's wavelength, as written to and read from its wavelength register;
// -1 when the register holds a value above 4.
enum HarmonicsWavelength : int {
    HarmonicsWavelengthUnknown = -1,
    HarmonicsWavelengthOff = 0,
    HarmonicsWavelengthIR = 1,
    HarmonicsWavelengthGreen = 2,
    HarmonicsWavelengthUV = 3,
    HarmonicsWavelengthDUV = 4
};

// The kind of shutter fitted to the harmonics module (0: none).
enum HarmonicsShutterType : int {
    HarmonicsShutterNone = 0,
    HarmonicsShutterType1 = 1,
    HarmonicsShutterType2 = 2,
    HarmonicsShutterType3 = 3
};

// The harmonics shutter's position, numbered like the wavelengths; 99 is the open position of
// a two-position shutter ("ON").
enum HarmonicsShutterPosition : int {
    HarmonicsShutterUnknown = -1,
    HarmonicsShutterOff = 0,
    HarmonicsShutterIR = 1,
    HarmonicsShutterGreen = 2,
    HarmonicsShutterUV = 3,
    HarmonicsShutterDUV = 4,
    HarmonicsShutterOn = 99
};

// Crystal spot number (from 1) to its run time in seconds.
using CrystalSpotRuntimes = QMap<int, quint64>;

// Kind of a pulse-stretcher settings descriptor.
enum TPSRCoefficientsDescriptorType : int {
    TPSRFactorySettingsSlot = 0,
    TPSRUserSettingsSlot = 1,
    TPSRLastAutotuneResult = 2
};

enum TPSR_AutoCalibrationState : int {
    AutoCalibrationIdle = 0,
    AutoCalibrationRunning = 1,
    AutoCalibrationSucceeded = 2,
    AutoCalibrationTimedOut = 3,
    AutoCalibrationNoEmission = 4,
    AutoCalibrationPeakTooLow = 5,
    AutoCalibrationHaltedReverted = 6,
    AutoCalibrationHaltedKept = 7,
    AutoCalibrationUnknown = 99
};

enum TPSR_PeakHoldState : int {
    PeakHoldIdle = 0,
    PeakHoldRunning = 1,
    PeakHoldRefusedAutotune = 3,
    PeakHoldRefusedNoEmission = 4,
    PeakHoldPeakTooLow = 5,
    PeakHoldUnknown = 99
};

Q_DECLARE_METATYPE(HarmonicsWavelength)
Q_DECLARE_METATYPE(HarmonicsShutterType)
Q_DECLARE_METATYPE(HarmonicsShutterPosition)
Q_DECLARE_METATYPE(TPSRCoefficientsDescriptorType)
Q_DECLARE_METATYPE(TPSR_AutoCalibrationState)
Q_DECLARE_METATYPE(TPSR_PeakHoldState)

// Registers the types above (and the panel's own) for queued and signature-text connections.
void registerTalvexVU50Types();
