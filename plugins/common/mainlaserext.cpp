/*
 * Main-laser extension that carries emission between the base extension and the remote-control
 * panel: the base's emission state goes out as setEmission, and the panel's requests come back
 * through emissionChanged.
 */
#include "mainlaserext.h"

#include "remotecontrol.h"
#include "talvexextkit.h"

MainLaserExt::MainLaserExt(const TalvexEdition& edition, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                           KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                           DHDataItem* item, QObject* parent)
    : TalvexExt(edition, mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
    // Every emission state the base reports reaches the panel through this relay.
    connect(this, &TalvexExt::setEmissionLS, this, &MainLaserExt::setEmission);
}

QWidget* MainLaserExt::extRemoteControl()
{
    // The panel starts from the current emission state.
    return TalvexExtKit::newRemoteControl(this, SLOT(emissionChanged(bool)), SIGNAL(setEmission(bool)),
                                          emissionState());
}

void MainLaserExt::emissionChanged(bool on)
{
    emissionChangedByRC(on);
}
