#pragma once

#include "dravik_global.h"

#include <QObject>
#include <QString>

// The cloud consume state: one yes/no value per key (true when the cloud consumes that key's
// data), kept in "settings.json" in the maker's log folder under the user's application-data
// folder. Every call reads the file again; nothing is cached.
//
// A write replaces the whole file at once (written aside and renamed into place), so a write
// that fails leaves the previous file as it was.
class DRAVIK_EXPORT CloudService : public QObject
{
    Q_OBJECT

public:
    explicit CloudService(QObject* parent = nullptr);

    // The file's full path; empty when the platform has no application-data folder.
    static QString settingsFilePath();

    // consume is false for a key the file does not hold as a boolean, and for a file that is
    // missing, unreadable or not JSON. errorText is empty, or says why the file could not be
    // used.
    void getCloudConsumeState(const QString& key, bool& consume, QString& errorText);
    // Sets one key and keeps every other. errorText is empty, or says why nothing was written.
    void setCloudConsumeState(const QString& key, bool consume, QString& errorText);
};
