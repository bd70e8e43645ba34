#pragma once

#include "deviceextensionbase.h"
#include "indicator.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QString>

class KVRegister;

// What the laser extensions that keep their status through TalvexStatusTexts share (Talvex,
// Ombral and Nembril): the interlock reading with its lamp, reset button and status text, the
// watchdog reading, and the signals that carry them to the view.
class LaserStatusExtBase : public DeviceExtensionBase
{
    Q_OBJECT

public:
    // The status texts (translation context and tables) the product's codes read with.
    LaserStatusExtBase(const TalvexStatusTexts& status, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                       KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                       QObject* parent);
    ~LaserStatusExtBase() override;

signals:
    void setInterlockIndicator(Indicator::Color color, bool blink);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusText(QString text);
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);

protected slots:
    void onRegInterlockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegWatchdogRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);

protected:
    // Sends the status text when the update changed it.
    void emitStatus(const TalvexStatusTexts::Update& update);

    TalvexStatusTexts m_status;
};
