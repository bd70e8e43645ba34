// DeviceData: the context actions of a device row, the log-file choice and the values of the
// firmware columns.
#include "devicedata.h"

#include "devicehandlerdata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "uploadhandler.h"

#include <kvcontroller.h>
#include <kvdevice.h>
#include <kvhandler.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>

namespace {

// Function-local static shared by every device item, so one call to setLogFilePrompts changes the
// prompts of all items; each member left unset falls back to the standard dialog or the system
// clock.
DeviceData::LogFilePrompts& logFilePrompts()
{
    static DeviceData::LogFilePrompts prompts;
    return prompts;
}

// Settings key holding the folder of the last accepted log file; getLogFilename proposes new files
// in it and rewrites it after every accepted choice.
const QString kSettingsLogFilePath = QStringLiteral("Application/LogFilePath");

// The device-supplied parts of a unique id may hold any text; a proposed file name keeps only
// letters, digits, '_' and '-'.
QString fileNameSafe(const QString& text)
{
    QString safe = text;
    // Each character outside the kept set is replaced in place rather than removed, so the length
    // stays the same: "AB 1.2" becomes "AB_1_2".
    for (QChar& c : safe) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_'
                          || u == '-';
        if (!keep)
            c = QLatin1Char('_');
    }
    return safe;
}

} // namespace

void DeviceData::setLogFilePrompts(const LogFilePrompts& prompts)
{
    // Replaces the whole set at once: a member left empty in prompts returns that question to the
    // standard dialog or clock, even if an earlier call had set it.
    logFilePrompts() = prompts;
}

// Builds four actions per log from the table below and three device actions, all parented to this
// item so they are deleted with it. updateActions dereferences these pointers without checks, so
// this must run before it.
void DeviceData::createActions()
{
    const QIcon saveIcon(QStringLiteral(":/DeviceHandlerData/Images/Save_16.png"));
    const QIcon collectIcon(QStringLiteral(":/DeviceHandlerData/Images/LogDownload_16.png"));
    const QIcon restartIcon(QStringLiteral(":/DeviceHandlerData/Images/LogRestart_16.png"));

    // Rows are looked up by their type through log(), so their order here does not matter;
    // QT_TR_NOOP only marks the texts, and tr() translates them when each action is built.
    const struct {
        LogTypes type;
        const char* save;
        const char* saveView;
        const char* collect;
        const char* restart;
        void (DeviceData::*onSave)();
        void (DeviceData::*onSaveView)();
        void (DeviceData::*onCollect)();
        void (DeviceData::*onReStart)();
    } logs[] = {
        {LogTypeFast, QT_TR_NOOP("Save Fast log"), QT_TR_NOOP("Save (Service view) Fast log"),
         QT_TR_NOOP("Collect Fast log"), QT_TR_NOOP("Restart Fast log"), &DeviceData::onFastLogSave,
         &DeviceData::onFastLogSaveView, &DeviceData::onFastLogCollect, &DeviceData::onFastLogReStart},
        {LogTypeSlow, QT_TR_NOOP("Save Slow log"), QT_TR_NOOP("Save (Service view) Slow log"),
         QT_TR_NOOP("Collect Slow log"), QT_TR_NOOP("Restart Slow log"), &DeviceData::onSlowLogSave,
         &DeviceData::onSlowLogSaveView, &DeviceData::onSlowLogCollect, &DeviceData::onSlowLogReStart},
        {LogTypeMain, QT_TR_NOOP("Save Main log"), QT_TR_NOOP("Save (Service view) Main log"),
         QT_TR_NOOP("Collect Main log"), QT_TR_NOOP("Restart Main log"), &DeviceData::onMainLogSave,
         &DeviceData::onMainLogSaveView, &DeviceData::onMainLogCollect, &DeviceData::onMainLogReStart},
        {LogTypeText, QT_TR_NOOP("Save Text log"), QT_TR_NOOP("Save (Service view) Text log"),
         QT_TR_NOOP("Collect Text log"), QT_TR_NOOP("Restart Text log"), &DeviceData::onTextLogSave,
         &DeviceData::onTextLogSaveView, &DeviceData::onTextLogCollect, &DeviceData::onTextLogReStart},
    };
    for (const auto& entry : logs) {
        tLogStatus& status = log(entry.type);
        status.actSave = new QAction(saveIcon, tr(entry.save), this);
        connect(status.actSave, &QAction::triggered, this, entry.onSave);
        status.actSaveView = new QAction(saveIcon, tr(entry.saveView), this);
        connect(status.actSaveView, &QAction::triggered, this, entry.onSaveView);
        status.actCollect = new QAction(collectIcon, tr(entry.collect), this);
        connect(status.actCollect, &QAction::triggered, this, entry.onCollect);
        status.actRestart = new QAction(restartIcon, tr(entry.restart), this);
        connect(status.actRestart, &QAction::triggered, this, entry.onReStart);
    }

    actToggleEnabled = new QAction(this);
    connect(actToggleEnabled, &QAction::triggered, this, &DeviceData::onToggleDeviceEnabled);
    actClearPriExtLog = new QAction(tr("Clear primary extension log"), this);
    connect(actClearPriExtLog, &QAction::triggered, this, &DeviceData::onClearPriExtLog);
    actClearSecExtLog = new QAction(tr("Clear secondary extensions log"), this);
    connect(actClearSecExtLog, &QAction::triggered, this, &DeviceData::onClearSecExtLog);
}

void DeviceData::updateActions()
{
    // Per log, columns 0/1 are the save text idle and pending, 2/3 the service-view save, and 4/5
    // collect. Rows are indexed like m_logs, in the order Fast, Slow, Main, Text.
    static const char* const kTexts[4][6] = {
        {QT_TR_NOOP("Save Fast log"), QT_TR_NOOP("Cancel saving Fast log"), QT_TR_NOOP("Save (Service view) Fast log"),
         QT_TR_NOOP("Cancel saving (Service view) Fast log"), QT_TR_NOOP("Collect Fast log"),
         QT_TR_NOOP("Cancel collect Fast log")},
        {QT_TR_NOOP("Save Slow log"), QT_TR_NOOP("Cancel saving Slow log"), QT_TR_NOOP("Save (Service view) Slow log"),
         QT_TR_NOOP("Cancel saving (Service view) Slow log"), QT_TR_NOOP("Collect Slow log"),
         QT_TR_NOOP("Cancel collect Slow log")},
        {QT_TR_NOOP("Save Main log"), QT_TR_NOOP("Cancel saving Main log"), QT_TR_NOOP("Save (Service view) Main log"),
         QT_TR_NOOP("Cancel saving (Service view) Main log"), QT_TR_NOOP("Collect Main log"),
         QT_TR_NOOP("Cancel collect Main log")},
        {QT_TR_NOOP("Save Text log"), QT_TR_NOOP("Cancel saving Text log"), QT_TR_NOOP("Save (Service view) Text log"),
         QT_TR_NOOP("Cancel saving (Service view) Text log"), QT_TR_NOOP("Collect Text log"),
         QT_TR_NOOP("Cancel collect Text log")},
    };
    for (int i = 0; i < 4; ++i) {
        tLogStatus& status = m_logs[i];
        // A pending save shows its cancel text, e.g. "Cancel saving Fast log", because the same
        // action cancels the save in logSave.
        status.actSave->setText(tr(kTexts[i][status.savePending ? 1 : 0]));
        status.actSaveView->setText(tr(kTexts[i][status.saveViewPending ? 3 : 2]));
        status.actCollect->setText(tr(kTexts[i][status.collect ? 5 : 4]));
    }

    // The text names the opposite of the bus device's current state, since onToggleDeviceEnabled
    // inverts it; with no bus device the action reads "Enable device" and triggering it does
    // nothing.
    if (kvDevice && kvDevice->deviceEnabled()) {
        actToggleEnabled->setIcon(QIcon(QStringLiteral(":/DeviceHandlerData/Images/CheckBox0_16.png")));
        actToggleEnabled->setText(tr("Disable device"));
    } else {
        actToggleEnabled->setIcon(QIcon(QStringLiteral(":/DeviceHandlerData/Images/CheckBox1_16.png")));
        actToggleEnabled->setText(tr("Enable device"));
    }
    actToggleEnabled->setToolTip(QString());

    // The clear actions are enabled only when there are messages to clear; columnContextMenu reads
    // these enabled flags, so this must run before the menu is built.
    DHExtension* primary = extensionGetPri();
    actClearPriExtLog->setEnabled(primary && !primary->extMessages.isEmpty());

    bool secondaryMessages = false;
    // Any single secondary extension with messages is enough to enable the clear action.
    for (DHExtension* secondary : extensionGetSec({}, QString()))
        secondaryMessages = secondaryMessages || !secondary->extMessages.isEmpty();
    actClearSecExtLog->setEnabled(secondaryMessages);
}

bool DeviceData::controllerUploading() const
{
    // False when the item has no controller.
    return kvController && kvController->isUploading();
}

void DeviceData::columnContextMenu(tChains chain, DHDataItem* sourceItem, QWidget* widget, int columnId, QMenu* menu)
{
    Q_UNUSED(chain) Q_UNUSED(sourceItem)
    if (controllerUploading())
        return;
    // Remembered as the parent for the file dialogs of later save actions; the QPointer turns null
    // if that widget is destroyed.
    m_contextWidget = widget;
    // Runs even without a menu, so action texts and enabled states are refreshed either way.
    updateActions();
    if (!menu)
        return;

    QList<QAction*> actions;
    // Columns 10 to 13 offer the enable toggle, 40 to 43 the actions of one log, 58 the primary
    // extension's clear and 61 the secondaries' clear.
    switch (columnId) {
    case 10:
    case 11:
    case 12:
    case 13:
        actions << actToggleEnabled;
        break;
    case 40:
    case 41:
    case 42:
    case 43: {
        // The log follows from the column: column 42 reads m_logs[2].
        const tLogStatus& status = m_logs[columnId - 40];
        // A device without this log gets no actions for it, leaving the menu empty.
        if (status.hasLog)
            actions << status.actCollect << status.actSave << status.actRestart;
        break;
    }
    case 58:
        if (actClearPriExtLog->isEnabled())
            actions << actClearPriExtLog;
        break;
    case 61:
        if (actClearSecExtLog->isEnabled())
            actions << actClearSecExtLog;
        break;
    default:
        break;
    }
    menu->addActions(actions);
}

// ---- Action slots -------------------------------------------------------------------------------

void DeviceData::onToggleDeviceEnabled()
{
    if (kvDevice)
        kvDevice->deviceSetEnabled(!kvDevice->deviceEnabled());
}

void DeviceData::logCollect(LogTypes logType)
{
    // Without a bus device, collect, restart, save and service-view save all do nothing.
    if (!kvDevice)
        return;
    tLogStatus& status = log(logType);
    // A second trigger cancels the collect and switches the optimised download off; starting a
    // collect only sets the flag, and nothing here turns the optimised download on.
    if (status.collect) {
        status.collect = false;
        setOptimized(logType, false);
    } else {
        status.collect = true;
    }
}

void DeviceData::logReStart(LogTypes logType)
{
    if (!kvDevice)
        return;
    // The restart is emitted as a per-log signal carrying the bus device and the item's unique id,
    // for whatever is connected to it.
    switch (logType) {
    case LogTypeFast: emit sigDeviceFastLogReStart(kvDevice, m_uniqueId); break;
    case LogTypeSlow: emit sigDeviceSlowLogReStart(kvDevice, m_uniqueId); break;
    case LogTypeMain: emit sigDeviceMainLogReStart(kvDevice, m_uniqueId); break;
    case LogTypeText: emit sigDeviceTextLogReStart(kvDevice, m_uniqueId); break;
    }
}

void DeviceData::logSave(LogTypes logType)
{
    if (!kvDevice)
        return;
    tLogStatus& status = log(logType);
    // A second trigger cancels the pending save and switches the optimised download off; the
    // stored file name stays until the next choice overwrites it.
    if (status.savePending) {
        status.savePending = false;
        setOptimized(logType, false);
        return;
    }
    // An empty name means the user cancelled the dialog or refused to create the folder.
    const QString fileName = getLogFilename(m_contextWidget, m_uniqueId, logType);
    // The dialog runs its own event loop: the device may be gone, or the item's state changed.
    if (fileName.isEmpty() || !kvDevice)
        return;
    status.saveFilename = fileName;
    status.savePending = true;
    // A log whose download is complete already would wait for a status report that may never
    // come: it is exported at once.
    if (status.logPos == status.logSize)
        exportLog(logType);
}

void DeviceData::logSaveView(LogTypes logType)
{
    if (!kvDevice)
        return;
    tLogStatus& status = log(logType);
    // Same cancel rule as logSave: a second trigger clears the pending flag and switches the
    // optimised download off.
    if (status.saveViewPending) {
        status.saveViewPending = false;
        setOptimized(logType, false);
        return;
    }
    const QString fileName = getLogFilename(m_contextWidget, m_uniqueId, logType);
    if (fileName.isEmpty())
        return;
    // This only records the file and the pending flag; no export starts here.
    status.saveViewFilename = fileName;
    status.saveViewPending = true;
}

// One-line slots let createActions connect each action to a plain member function; each forwards
// to the shared handler for its log.
void DeviceData::onFastLogCollect() { logCollect(LogTypeFast); }
void DeviceData::onFastLogReStart() { logReStart(LogTypeFast); }
void DeviceData::onFastLogSave() { logSave(LogTypeFast); }
void DeviceData::onFastLogSaveView() { logSaveView(LogTypeFast); }
void DeviceData::onSlowLogCollect() { logCollect(LogTypeSlow); }
void DeviceData::onSlowLogReStart() { logReStart(LogTypeSlow); }
void DeviceData::onSlowLogSave() { logSave(LogTypeSlow); }
void DeviceData::onSlowLogSaveView() { logSaveView(LogTypeSlow); }
void DeviceData::onMainLogCollect() { logCollect(LogTypeMain); }
void DeviceData::onMainLogReStart() { logReStart(LogTypeMain); }
void DeviceData::onMainLogSave() { logSave(LogTypeMain); }
void DeviceData::onMainLogSaveView() { logSaveView(LogTypeMain); }
void DeviceData::onTextLogCollect() { logCollect(LogTypeText); }
void DeviceData::onTextLogReStart() { logReStart(LogTypeText); }
void DeviceData::onTextLogSave() { logSave(LogTypeText); }
void DeviceData::onTextLogSaveView() { logSaveView(LogTypeText); }

void DeviceData::onClearPriExtLog()
{
    DHExtension* primary = extensionGetPri();
    // Clears only the primary extension's message list; its other state is left untouched.
    if (primary && !primary->extMessages.isEmpty())
        primary->extMessages.clear();
}

void DeviceData::onClearSecExtLog()
{
    // Clears the message lists of every secondary extension, including empty ones.
    for (DHExtension* secondary : extensionGetSec({}, QString()))
        secondary->extMessages.clear();
}

// ---- Log file -----------------------------------------------------------------------------------

QString DeviceData::getLogFilename(QWidget* parent, const QString& uniqueId, LogTypes logType)
{
    const LogFilePrompts& prompts = logFilePrompts();
    // The injected clock lets tests fix the time stamped into the proposed name.
    const QDateTime now = prompts.currentDateTime ? prompts.currentDateTime() : QDateTime::currentDateTime();
    // Stamp of day, month, two-digit year, underscore, hours and minutes: 11 characters.
    const QString stamp = now.toString(QStringLiteral("ddMMyy_hhmm"));

    DHSettings settings;
    QString folder = settings
                         .value(kSettingsLogFilePath, DHSettings::defaultSaveFolder())
                         .toString();
    // The folder must end in '/' so that folder + proposed below forms a path.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    QString kind;
    // Every log is proposed as .bin except the text log, which is proposed as .txt.
    QString suffix = QStringLiteral("bin");
    QString caption;
    switch (logType) {
    case LogTypeFast:
        kind = QStringLiteral("fast");
        caption = tr("Save Fast log to file");
        break;
    case LogTypeSlow:
        kind = QStringLiteral("slow");
        caption = tr("Save Slow log to file");
        break;
    case LogTypeMain:
        kind = QStringLiteral("main");
        caption = tr("Save Main log to file");
        break;
    case LogTypeText:
        kind = QStringLiteral("text");
        suffix = QStringLiteral("txt");
        caption = tr("Save Text log to file");
        break;
    default:
        kind = QStringLiteral("unknown");
        caption = tr("Save unknown log to file");
        break;
    }

    // Module serial part first, then the module type part.
    const QString proposed = fileNameSafe(uniqueId.mid(5, 9)) + fileNameSafe(uniqueId.left(5)) + QLatin1Char('_')
                             + kind + QLatin1Char('_') + stamp + QLatin1Char('.') + suffix;
    const QString filter = tr("Log files (*.bin *.txt)");

    // The filter only shapes the dialog; the returned name keeps whatever suffix the user typed.
    const QString chosen = prompts.saveFileName
                               ? prompts.saveFileName(parent, caption, folder + proposed, filter)
                               : QFileDialog::getSaveFileName(parent, caption, folder + proposed, filter);
    // A cancelled dialog returns an empty string, which callers treat as "do nothing".
    if (chosen.isEmpty())
        return QString();

    const QFileInfo info(chosen);
    const QDir dir = info.absoluteDir();
    // A folder typed into the dialog may not exist yet; refusing to create it cancels the whole
    // choice.
    if (!dir.exists()) {
        const QString title = tr("Warning");
        const QString text = tr("The directory \"%1\" does not exist.\nShould we create it?").arg(dir.absolutePath());
        const bool create = prompts.confirmCreateFolder
                                ? prompts.confirmCreateFolder(parent, title, text)
                                : QMessageBox::warning(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                                       QMessageBox::NoButton)
                                      == QMessageBox::Ok;
        if (!create)
            return QString();
        QDir().mkpath(dir.absolutePath());
    }

    // The folder is remembered only after the choice is accepted, and becomes the folder proposed
    // next time.
    settings.setValue(kSettingsLogFilePath, dir.absolutePath());
    return info.absoluteFilePath();
}

// ---- Firmware columns ---------------------------------------------------------------------------

QVariant DeviceData::availableDetails(eFWPrgTypes type)
{
    // While an upload of this program type runs, the cell's value is just the upload percent as an
    // int instead of the details.
    if ((m_mode == DevModeUploadStart || m_mode == DevModeUploading) && isUploadingProgram(type))
        return m_uploadProgress;

    tFirmwareDelegateDetails details;
    // Without an upload handler the details stay empty.
    UploadHandler* upload = dhHandler ? dhHandler->uploadHandler.data() : nullptr;
    if (upload) {
        // With a bus device only the packages for its system type are offered: a package of
        // another system type could never be chosen for it.
        if (type == Application) {
            details.selected = upload->getSelectedFWVersionDetails(kvDevice);
            // A detached item has no bus device, so its packages are listed by module type instead
            // of by device.
            details.available = kvDevice ? upload->availableFWDetailsListFor(kvDevice, Qt::DescendingOrder)
                                         : upload->availableFWDetailsList(m_deviceType, Qt::DescendingOrder);
        } else {
            details.selected = upload->getSelectedBLVersionDetails(kvDevice);
            details.available = kvDevice ? upload->availableBLDetailsListFor(kvDevice, Qt::DescendingOrder)
                                         : upload->availableBLDetailsList(m_deviceType, Qt::DescendingOrder);
        }
    }

    // While the controller uploads or the device is disabled, the cell carries -1 if there are
    // packages and an invalid value if there are none.
    if (controllerUploading() || m_mode == DevModeDisabled)
        return details.available.isEmpty() ? QVariant() : QVariant(-1);
    // Otherwise the whole selection and list go out as one value, which Q_DECLARE_METATYPE in the
    // header allows.
    return QVariant::fromValue(details);
}

QVariant DeviceData::getAvailableFWDetailsList()
{
    // Application packages; getAvailableBLDetailsList asks for Bootloader ones.
    return availableDetails(Application);
}

QVariant DeviceData::getAvailableBLDetailsList()
{
    return availableDetails(Bootloader);
}

QVariant DeviceData::getSelectedFWVersionStr()
{
    UploadHandler* upload = dhHandler ? dhHandler->uploadHandler.data() : nullptr;
    // Invalid when the item has no upload handler; the handler is also passed a null device for a
    // detached item.
    return upload ? QVariant(upload->getSelectedFWVersionStr(kvDevice)) : QVariant();
}

QVariant DeviceData::getSelectedBLVersionStr()
{
    UploadHandler* upload = dhHandler ? dhHandler->uploadHandler.data() : nullptr;
    // Same rule as the firmware string, for the bootloader.
    return upload ? QVariant(upload->getSelectedBLVersionStr(kvDevice)) : QVariant();
}
