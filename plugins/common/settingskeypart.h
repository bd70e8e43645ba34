#pragma once

#include <QString>

// A text from outside (a device's unique identity, a port name) as one part of a settings key:
// as it stands when it holds neither "/" nor "\", otherwise percent-encoded, so that it can
// never open or leave a settings group.
QString settingsKeyPart(const QString& text);
