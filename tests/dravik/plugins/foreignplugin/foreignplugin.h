#pragma once

#include <QObject>
#include <QtPlugin>

// A Qt plug-in of some other application's interface: the catalogue must refuse it without
// loading it.
class ForeignInterface
{
public:
    virtual ~ForeignInterface() {}
    virtual int answer() = 0;
};

#define ForeignInterface_iid "org.example.Foreign.Interface/1.0"
Q_DECLARE_INTERFACE(ForeignInterface, ForeignInterface_iid)

class ForeignPlugin : public QObject, public ForeignInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ForeignInterface_iid)
    Q_INTERFACES(ForeignInterface)

public:
    int answer() override { return 42; }
};
