/*
 * Handles the readings the Larvox module extensions share. Each register slot checks the read with
 * usable(), keeps the value and emits it to the view; emission and user text also ask the tree to
 * repaint their cell. Setup and configuration bits both end in the product's controlBitsChanged(),
 * so a product sees the latest value of both at once. Error code and firmware changes pass through
 * the base class first and then reach the view as texts.
 */
#include "larvoxmoduleextbase.h"

#include "kvdevice.h"
#include "kvhandler.h"
#include "remotecontrol.h"
#include "talvexextkit.h"

using namespace TalvexExtKit;

LarvoxModuleExtBase::LarvoxModuleExtBase(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                         KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                         DHDataItem* item, QObject* parent, const char* textContext,
                                         const TalvexStatusTexts::ProductTable& statusTable, const char* defaultUserText)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_texts(textContext, statusTable)
    , m_defaultUserText(QLatin1String(defaultUserText))
{
    showViewForItemsBelow();
}

LarvoxModuleExtBase::~LarvoxModuleExtBase() = default;

QWidget* LarvoxModuleExtBase::extRemoteControl()
{
    // Each call builds a new panel tied to the emissionChanged() slot and the setEmission()
    // signal, starting from the last emission reading, where any nonzero byte counts as on.
    return newRemoteControl(this, SLOT(emissionChanged(bool)), SIGNAL(setEmission(bool)), m_emission != 0);
}

void LarvoxModuleExtBase::columnChanged(int column)
{
    emit sigExtColumnDataChanged(extDataItem, column);
}

void LarvoxModuleExtBase::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    // The error text is looked up for this module's bus address after the base class has handled
    // the code.
    emit setStatusText(m_texts.errorTextOf(errorCode, busAddress()));
}

void LarvoxModuleExtBase::onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr)
{
    DeviceExtensionBase::onDeviceFwVerChanged(device, firmwareVer, firmwareStr);
    emit setFirmwareRevision(m_firmware);
}

void LarvoxModuleExtBase::onRegEmissionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                            QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Only byte 0 counts; any nonzero value means emission is on.
    m_emission = quint8(readData.at(0));
    emit setEmission(m_emission != 0);
    columnChanged(LarvoxExtParts::TreeLamps::Emission);
}

void LarvoxModuleExtBase::onRegSetupBitsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Read as 16 bits from offset 0 and kept unsigned, so that every bit pattern stays a plain bit
    // set.
    m_setupBits = quint16(KVHandler::GetInt16(readData, 0));
    controlBitsChanged();
}

void LarvoxModuleExtBase::onRegConfigBitsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                              QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Like the setup bits, a change ends in controlBitsChanged(), which reads both stored words.
    m_configBits = quint16(KVHandler::GetInt16(readData, 0));
    controlBitsChanged();
}

// An unreadable or empty user text shows the default, kept on the bus device only.
void LarvoxModuleExtBase::onRegUserAreaStrRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                               QByteArray readData, quint32, bool)
{
    // A failed read still updates the text, so the view and cell show the default instead of a
    // stale text.
    m_userText = LarvoxExtParts::userTextOf(usable(status, readData), readData, m_defaultUserText, m_device);
    emit setUserAreaText(m_userText);
    columnChanged(ColumnUserText);
}
