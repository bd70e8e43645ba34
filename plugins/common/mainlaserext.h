#pragma once

#include "talvexext.h"

// The main laser of another product of the Talvex family: the common main-laser extension run
// with the product's edition, whose emission panel talks through setEmission (the state read
// from the board) and emissionChanged (the state the user asks for).
class MainLaserExt : public TalvexExt
{
    Q_OBJECT

public:
    MainLaserExt(const TalvexEdition& edition, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                 KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                 QObject* parent);

    QWidget* extRemoteControl() override;

signals:
    void setEmission(bool on);

public slots:
    // Writes the state asked for (never the opposite of the last read).
    void emissionChanged(bool on);
};
