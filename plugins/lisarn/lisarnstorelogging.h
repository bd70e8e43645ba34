#pragma once

#include <QLoggingCategory>

// Debug output of the Lisarn store and its fluorophore classes.
Q_DECLARE_LOGGING_CATEGORY(lcLisarnStore)
