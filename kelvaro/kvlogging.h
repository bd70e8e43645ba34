#pragma once

#include "kelvaro_global.h"

#include <QLoggingCategory>

// Debug output of the bus library, one category per layer.
KELVARO_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKvLink)         // pipes: serial, TCP, UDP
KELVARO_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKvFrames)       // frame layer and message service
KELVARO_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKvTransactions) // controller, register service
KELVARO_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKvUpload)       // firmware upload
KELVARO_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKvDeviceLog)    // device log download and store
KELVARO_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKvCloud)        // cloud link
