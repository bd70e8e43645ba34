#pragma once

#include "deviceextensionbase.h"
#include "dhsettings.h"

// The two view options every harmonic module keeps in its extension's settings group: "viewSystemInfo"
// and "viewHumidity", both shown by default.
struct HarmonicViewOptions
{
    bool systemInfo = true;
    bool humidity = true;

    void read(DeviceExtensionBase* ext)
    {
        DHSettings settings;
        systemInfo = settings.value(ext->settingsKey(QStringLiteral("viewSystemInfo")), true).toBool();
        humidity = settings.value(ext->settingsKey(QStringLiteral("viewHumidity")), true).toBool();
    }

    void write(DeviceExtensionBase* ext) const
    {
        DHSettings settings;
        settings.setValue(ext->settingsKey(QStringLiteral("viewSystemInfo")), systemInfo);
        settings.setValue(ext->settingsKey(QStringLiteral("viewHumidity")), humidity);
    }
};
