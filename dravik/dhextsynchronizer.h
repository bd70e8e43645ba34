#pragma once

#include "dravik_global.h"

#include <QObject>
#include <QString>

// Base of the objects that all extensions of one identifier share (typically view options
// every view of a product shows alike). The device tree registers them under `name`.
class DRAVIK_EXPORT DHExtSynchronizer : public QObject
{
    Q_OBJECT

public:
    explicit DHExtSynchronizer(QObject* parent = nullptr);
    ~DHExtSynchronizer() override;

    // Settings group of a synchroniser in the application's settings.
    static QString settingsGroup(const QString& extensionId);

    // The registration key: the identifier of the extensions that share it, or a fixed key of
    // the plug-in's choosing. Set by the derived class.
    QString name;

    virtual void readSettings();
    virtual void writeSettings();
    virtual void applySettings();
};
