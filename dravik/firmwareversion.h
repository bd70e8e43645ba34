#pragma once

#include "dravik_global.h"

#include <kvfirmware.h>

#include <QString>
#include <QtGlobal>

// Kinds of firmware package, as carried in tFirmwareDetails::programType.
enum eFWPrgTypes : int {
    Application = 0,
    Bootloader = 1
};

// Processor families of a firmware package, as carried in tFirmwareDetails::mcuType.
enum eFWMCUTypes : int {
    FWMCUNone = 0,
    FWMCUPIC = 1,
    FWMCUAVR = 2,
    FWMCUSTM = 3
};

// A firmware version: "major.minor" with an optional "-build", for example 2.15, 2.0A or
// 2.05-1234.
//
// Versions are compared as numbers: major, then minor (decimal digits read as decimal, anything
// else as hexadecimal, so 2.0A and 2.10 are both minor 10), then the build (a build that is not
// a decimal number counts as 0). So 10.00 is newer than 9.99, and 2.05-12 is newer than 2.05.
// The text itself stays the label and the key of version lists; lists are sorted with
// listsBefore, which orders by number and, only among equal numbers, by text.
class DRAVIK_EXPORT FirmwareVersion
{
public:
    // An invalid version; older than every valid one.
    FirmwareVersion() = default;

    // Reads a version from text: "major.minor", then optionally "-" and a build of letters,
    // digits, commas and square brackets, then the end of the text or a blank (anything after
    // the blank is ignored, so a device's "3.01 2024-05-01" reads as 3.01). Letter case is
    // ignored. Text that does not start that way gives an invalid version.
    explicit FirmwareVersion(const QString& text);

    // The version of a package: its version text ("major.minor") and its build, which may be
    // any text here. Invalid when the version text is not "major.minor".
    static FirmwareVersion fromDetails(const tFirmwareDetails& details);

    // The full version text of a package: the version text, followed by "-" and the build when
    // the build is not empty. The key and label of a package in every version list.
    static QString fullVersionText(const tFirmwareDetails& details);
    static QString fullVersionText(const QString& versionText, const QString& build);

    // Splits text as the constructor reads it. Both outputs are set to empty texts first; false
    // when the text is not a version.
    static bool split(const QString& text, QString& version, QString& build);

    // The number of a version text "major.minor": major x 100 + minor (minor decimal, or
    // hexadecimal when it is not decimal). 0 for text without a "." or whose parts do not
    // convert; values above 65535 are cut to 65535.
    static quint16 versionNumber(const QString& versionText);

    bool isValid() const { return m_valid; }
    quint32 majorNumber() const { return m_major; }
    quint32 minorNumber() const { return m_minor; }
    // The build read as a decimal number; 0 when empty or not a number.
    quint64 buildNumber() const { return m_buildNumber; }

    QString versionText() const { return m_version; }
    QString build() const { return m_build; }
    // versionText() and build() joined as fullVersionText does; empty for an invalid version.
    QString text() const;

    // -1, 0 or 1 as this version is older than, as new as, or newer than other, by number.
    int compare(const FirmwareVersion& other) const;
    bool isNewerThan(const FirmwareVersion& other) const { return compare(other) > 0; }

    // The order of version lists (ascending): by number, and among equal numbers by text
    // (letter case ignored first, then exact), so that every list has one stable order.
    static bool listsBefore(const FirmwareVersion& a, const FirmwareVersion& b);

    friend bool operator==(const FirmwareVersion& a, const FirmwareVersion& b) { return a.compare(b) == 0; }
    friend bool operator!=(const FirmwareVersion& a, const FirmwareVersion& b) { return a.compare(b) != 0; }
    friend bool operator<(const FirmwareVersion& a, const FirmwareVersion& b) { return a.compare(b) < 0; }
    friend bool operator>(const FirmwareVersion& a, const FirmwareVersion& b) { return a.compare(b) > 0; }
    friend bool operator<=(const FirmwareVersion& a, const FirmwareVersion& b) { return a.compare(b) <= 0; }
    friend bool operator>=(const FirmwareVersion& a, const FirmwareVersion& b) { return a.compare(b) >= 0; }

private:
    void assign(const QString& version, const QString& build);

    bool m_valid = false;
    quint32 m_major = 0;
    quint32 m_minor = 0;
    quint64 m_buildNumber = 0;
    QString m_version;
    QString m_build;
};
