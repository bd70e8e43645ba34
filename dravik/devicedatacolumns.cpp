// DeviceData: the cells of a device row, its headers and the header "All" box.
#include "devicedata.h"

#include "availablefwdelegate.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "dhindicatordelegate.h"
#include "uploadhandler.h"

#include <kvdevice.h>
#include <kvhandler.h>

#include <QBrush>
#include <QCheckBox>

namespace {

const QString kImages = QStringLiteral(":/DeviceHandlerData/Images/");

// Joins the name to kImages and loads it through DHDataItem::resourcePixmap.
QPixmap image(const char* name)
{
    return DHDataItem::resourcePixmap(kImages + QLatin1String(name));
}

// Formats with exactly two decimals, so 7.5 becomes "7.50%".
QString percentText(double percent)
{
    return QStringLiteral("%1%").arg(percent, 0, 'f', 2);
}

// Pads on the left with zeros up to the given width and upper-cases the digits; the "0x" prefix
// stays lower case. Longer numbers are not cut: 0x1A2 with 4 digits gives "0x01A2", and 0x123456
// with 4 digits gives "0x123456".
QString hexText(quint32 value, int digits)
{
    return QStringLiteral("0x") + QString::number(value, 16).rightJustified(digits, QLatin1Char('0')).toUpper();
}

// The version is held in hundredths, so 123 is shown as "1.23".
QString versionText(quint16 version)
{
    return QString::number(version / 100.0, 'f', 2);
}

} // namespace

// Only the firmware (20) and bootloader (24) choosers can be edited. Only the apply column (2)
// carries a user check box. Every other column is selectable and enabled only.
Qt::ItemFlags DeviceData::columnFlags(int columnId)
{
    switch (columnId) {
    case 20:
    case 24: return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    case 2: return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    default: return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    }
}

// Ids above 99: the primary extension first, then the secondaries in list order.
QVariant DeviceData::extensionColumnData(int columnId, int role)
{
    // An invalid QVariant means the extension does not serve this column, so the search goes on.
    // The first valid answer wins, and the result is invalid when no extension answers. With no
    // primary extension, value stays invalid and the secondaries are asked.
    QVariant value;
    if (DHExtension* primary = extensionGetPri())
        value = primary->extColumnData(columnId, role);
    if (value.isValid())
        return value;
    for (DHExtension* secondary : extensionGetSec({}, QString())) {
        value = secondary->extColumnData(columnId, role);
        if (value.isValid())
            return value;
    }
    return QVariant();
}

// Builds the log cell tooltip from CRLF-separated lines. A stall reason comes first. A pending
// save takes precedence over collecting, so only one of those two lines appears. The position line
// is added only when a log exists and has no trailing line break. The result is empty when no case
// applies.
QString DeviceData::logToolTip(const tLogStatus& status) const
{
    QString text;
    if (!status.stallReason.isEmpty())
        text += tr("Download stopped: %1\r\n").arg(status.stallReason);
    if (status.savePending || status.saveViewPending)
        text += tr("Collect and Save\r\n");
    else if (status.collect)
        text += tr("Collecting\r\n");
    if (status.hasLog)
        text += QStringLiteral("position %1 of %2").arg(status.logPos).arg(status.logSize);
    return text;
}

QString DeviceData::cloudToolTip() const
{
    // The entries are indexed like m_logs, in the same order as columns 40..43 and 44..47 (fast,
    // slow, main, text). They are marked for translation here and translated with tr() when used.
    static const char* const kLines[4] = {
        QT_TR_NOOP("Fast log transfered: %1\r\n"), QT_TR_NOOP("Slow log transfered: %1\r\n"),
        QT_TR_NOOP("Main log transfered: %1\r\n"), QT_TR_NOOP("Text log transfered: %1\r\n")};
    // The cloud message is always the first line, even when it is empty, so the tooltip never
    // starts with a log line.
    QString text = tr("%1\r\n").arg(m_cloudMessage);
    for (int i = 0; i < 4; ++i) {
        const tLogStatus& status = m_logs[i];
        if (!status.hasLog)
            continue;
        // A real percentage is shown only when the cloud transfer is active and has moved past
        // position 0. Otherwise the "--.--%" placeholder is shown.
        const QString value = status.cloudActive && status.cloudPos != 0 ? percentText(status.cloudPercent)
                                                                          : QStringLiteral("--.--%");
        text += tr(kLines[i]).arg(value);
    }
    return text;
}

QString DeviceData::extensionToolTip(DHExtension* extension) const
{
    const DHExtensionId descriptor = extension->extGetExtensionId();
    QString text = QStringLiteral("%1 Ver. %2").arg(descriptor.name, descriptor.version);
    if (!extension->extMessages.isEmpty())
        text += QStringLiteral("\r\n") + extension->extMessages.join(QStringLiteral("\r\n"));
    return text;
}

// Ids above 99 go to the extensions before any role is looked at. For the log columns, logState
// points at the matching m_logs entry; for all other columns it is null, and ForegroundRole relies
// on that null to colour only log columns.
QVariant DeviceData::columnData(int columnId, int role)
{
    if (columnId > 99)
        return extensionColumnData(columnId, role);

    // For example, column 42 maps to m_logs[2], the main log.
    const bool logColumn = columnId >= 40 && columnId <= 43;
    const tLogStatus* logState = logColumn ? &m_logs[columnId - 40] : nullptr;

    switch (role) {
    case Qt::DisplayRole:
        switch (columnId) {
        // The cell shows text only while the apply flag is set; the check box itself comes from
        // CheckStateRole.
        case 2: return m_applyFlag ? QStringLiteral("Apply") : QString();
        case 3: return int(m_deviceId);
        case 4: return tr("Module %1").arg(m_deviceId);
        case 5: return hexText(m_deviceType, 4);
        case 6: return int(m_sysType);
        case 7: return KVHandler::GetModuleTypeStr(m_deviceType, m_sysType);
        case 8: return int(m_mode);
        case 9:
        case 11: return KVHandler::GetModuleModeStr(m_mode);
        case 12: return m_enabled;
        case 14: return int(m_error);
        case 15: return m_errorStr;
        case 16: return int(m_uploadError);
        case 17: return m_uploadErrorStr;
        case 18: return versionText(m_fwVersion);
        case 19: return m_fwVersionStr;
        case 20: return getAvailableFWDetailsList();
        case 21: return getSelectedFWVersionStr();
        case 22: return versionText(m_blVersion);
        case 23: return m_blVersionStr;
        case 24: return getAvailableBLDetailsList();
        case 25: return getSelectedBLVersionStr();
        case 26: return m_moduleSerial;
        case 27: return m_pcbSerial;
        case 28: return int(m_pcbVersion);
        // The cell shows at most 25 characters; the full user area is given by the tooltip for
        // columns 29, 52 and 55.
        case 29: return m_userArea.left(25);
        case 30: return int(m_speedCap);
        case 31: return hexText(m_statusBits, 8);
        // The part above the low byte goes before the colon and the low byte after it, each
        // zero-padded to three digits, so 0x0205 gives "002:005". When the low byte is zero the
        // cell is empty, even if the upper part is set.
        case 32:
            if ((m_errorCode & 0xFF) == 0)
                return QVariant();
            return QStringLiteral("%1:%2")
                .arg(m_errorCode >> 8, 3, 10, QLatin1Char('0'))
                .arg(m_errorCode & 0xFF, 3, 10, QLatin1Char('0'));
        case 33: return int(m_accessCode);
        case 35: return m_busyCount;
        case 36: return m_timeoutCount;
        case 37: return m_nackCount;
        case 38: return m_crcCount;
        case 39: return m_comCount;
        case 40:
        case 41:
        case 42:
        case 43:
            // Without a log the cell is empty. At position 0 the placeholder is shown instead of
            // 0.00%.
            if (!logState->hasLog)
                return QVariant();
            return logState->logPos == 0 ? QStringLiteral("--.--%") : percentText(logState->percent);
        case 44:
        case 45:
        case 46:
        case 47: {
            // The cloud columns 44..47 mirror log columns 40..43, so column 46 reads m_logs[2].
            const tLogStatus& status = m_logs[columnId - 44];
            if (!status.cloudActive)
                return QVariant();
            return status.cloudPos == 0 ? QStringLiteral("--.--%") : percentText(status.cloudPercent);
        }
        case 48: {
            // The overall cloud percentage is shown only while connected and once at least one log
            // has started its cloud transfer.
            bool transferred = false;
            for (const tLogStatus& status : m_logs)
                transferred = transferred || status.cloudPos != 0;
            if (m_cloudState == KVCloudConnection::CloudDisconnected || !transferred)
                return QVariant();
            return percentText(m_cloudLogTransferedPercent);
        }
        case 50: return int(m_deviceId);
        case 51: return QStringLiteral("%1:").arg(m_deviceId);
        case 52:
        case 55: return QStringLiteral("%1: %2").arg(m_deviceId).arg(m_userArea.left(25));
        // Column 56 answers as a bool and 57 as a 0/1 count, matching 59 and 60 for the
        // secondaries.
        case 56: return extensionGetPri() != nullptr;
        case 57: return extensionGetPri() ? 1 : 0;
        case 59: return !extensionGetSec({}, QString()).isEmpty();
        case 60: return extensionGetSec({}, QString()).size();
        default: return QVariant();
        }

    case Qt::DecorationRole:
        switch (columnId) {
        case 0:
        case 1: return image("RowHeightSpacer.png");
        case 10:
        case 11: return kvDeviceModeIcon(m_mode);
        case 13: return image(m_enabled ? "CheckBox1_16.png" : "CheckBox0_16.png");
        case 34: return kvDeviceAccessIcon(m_accessCode);
        case 40:
        case 41:
        case 42:
        case 43:
            // A download that makes no progress says so before anything else.
            if (!logState->stallReason.isEmpty())
                return image("StopRed_16.png");
            // Collect-and-save outranks plain collecting, in the same order that logToolTip uses.
            if (logState->savePending || logState->saveViewPending)
                return image("LogCollectSave_16.png");
            if (logState->collect)
                return image("LogDownload_16.png");
            return QVariant();
        case 48:
            if (m_cloudState == KVCloudConnection::CloudDisconnected)
                return QVariant();
            return image("Cloud_16.png");
        case 50:
        case 51:
        // Columns 50..52 use the 16-pixel device icon and 53..55 the 32-pixel one.
        case 52: return getIconH16();
        case 53:
        case 54:
        case 55: return getIconH32();
        case 58:
            return extensionGetPri() ? QVariant(image("PriExtension_16.png")) : QVariant();
        case 61:
            return extensionGetSec({}, QString()).isEmpty() ? QVariant() : QVariant(image("SecExtension_16.png"));
        default: return QVariant();
        }

    case Qt::ToolTipRole:
        switch (columnId) {
        case 10: return m_modeStr;
        case 11: return m_modeStr;
        case 29:
        case 52:
        case 55: return m_userArea;
        case 30: return KVHandler::GetModSpeedCap(m_speedCap);
        // Tooltip form of the status bits shown in hex in column 31.
        case 31: return bitStr32(m_statusBits);
        case 35: return m_busyMessages.join(QStringLiteral("\r\n"));
        case 36: return m_timeoutMessages.join(QStringLiteral("\r\n"));
        case 37: return m_nackMessages.join(QStringLiteral("\r\n"));
        case 38: return m_crcMessages.join(QStringLiteral("\r\n"));
        case 39: return m_comMessages.join(QStringLiteral("\r\n"));
        case 40:
        case 41:
        case 42:
        case 43: {
            // An empty text becomes an invalid QVariant, so no tooltip is shown at all.
            const QString text = logToolTip(*logState);
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case 48:
            if (m_cloudState == KVCloudConnection::CloudDisconnected)
                return QVariant();
            return cloudToolTip();
        case 58: {
            DHExtension* primary = extensionGetPri();
            return primary ? extensionToolTip(primary) : tr("No primary extension");
        }
        case 61: {
            // One block per secondary extension, separated by CRLF, in list order.
            const QList<DHExtension*> secondaries = extensionGetSec({}, QString());
            if (secondaries.isEmpty())
                return tr("No secondary extensions");
            QString text;
            for (DHExtension* secondary : secondaries) {
                if (!text.isEmpty())
                    text += QStringLiteral("\r\n");
                text += extensionToolTip(secondary);
            }
            return text;
        }
        default: return QVariant();
        }

    case Qt::TextAlignmentRole:
        switch (columnId) {
        case 2:
        case 7:
        case 19:
        case 23:
        case 52:
        // The listed columns hold free text and are left-aligned; all others, including the
        // numeric ones, are right-aligned.
        case 55: return int(Qt::AlignLeft | Qt::AlignVCenter);
        default: return int(Qt::AlignRight | Qt::AlignVCenter);
        }

    case Qt::CheckStateRole:
        if (columnId == 2)
            return int(m_applyFlag ? Qt::Checked : Qt::Unchecked);
        return QVariant();

    case Qt::SizeHintRole:
        // Returns the editor sizes that setColumnData stores for the two chooser columns. Until
        // one is stored, the size is a null QSize.
        if (columnId == 20)
            return m_fwEditorSize;
        if (columnId == 24)
            return m_blEditorSize;
        return QVariant();

    case Qt::ForegroundRole:
        // A log column is drawn dark red when its log is inactive and the position has not reached
        // the size. For example, 500 of 1000 turns red, while 1000 of 1000 keeps the default
        // colour.
        if (logState && !logState->active && logState->logPos != logState->logSize)
            return QBrush(Qt::darkRed);
        return QVariant();

    default:
        return QVariant();
    }
}

// UserRole + 2 selects a version and UserRole + 3 requests an upload. Both need an upload handler
// and a tFirmwareDetails of Application or Bootloader type; any other input returns false.
bool DeviceData::setColumnData(int columnId, const QVariant& value, int role)
{
    if (role == Qt::UserRole + 2 || role == Qt::UserRole + 3) {
        // With no handler data, or no upload handler behind it, the request is refused.
        UploadHandler* upload = dhHandler ? dhHandler->uploadHandler.data() : nullptr;
        if (!upload || value.userType() != qMetaTypeId<tFirmwareDetails>())
            return false;
        const tFirmwareDetails details = value.value<tFirmwareDetails>();
        if (details.programType != Application && details.programType != Bootloader)
            return false;
        KVDevice* device = kvDevice.data();
        // An upload request only emits the signal and leaves the selected version unchanged.
        if (role == Qt::UserRole + 3) {
            emit sigUploadRequested(device, details);
            return true;
        }
        const QString version = FirmwareVersion::fullVersionText(details);
        if (details.programType == Application) {
            upload->setSelectedFWVersionStr(device, version, false);
            // Only the matching "Selected" cell (21 for firmware, 25 for bootloader) is announced
            // as changed.
            emit sigDataChanged(this, 21);
        } else {
            upload->setSelectedBLVersionStr(device, version, false);
            emit sigDataChanged(this, 25);
        }
        return true;
    }
    if (role == Qt::SizeHintRole) {
        // A value that cannot become a QSize stores a null size, which clears the hint. This
        // branch returns false even when a size was stored.
        const QSize size = value.canConvert<QSize>() ? value.toSize() : QSize();
        if (columnId == 20)
            m_fwEditorSize = size;
        else if (columnId == 24)
            m_blEditorSize = size;
        return false;
    }
    return false;
}

// Only the decoration, size hint, check state and display roles have header data. Display text is
// looked up in the table below.
QVariant DeviceData::columnHeader(int columnId, int role)
{
    switch (role) {
    case Qt::DecorationRole:
        if (columnId == 0 || columnId == 1)
            return image("RowHeightSpacer.png");
        return QVariant();
    case Qt::SizeHintRole:
        if (columnId == 1)
            return QSize(20, 20);
        return QVariant();
    case Qt::CheckStateRole:
        if (columnId == 2)
            return int(headerFlagApply ? Qt::Checked : Qt::Unchecked);
        return QVariant();
    case Qt::DisplayRole:
        break;
    default:
        return QVariant();
    }

    // Each entry covers first..last inclusive, so a column group such as 8..11 shares one title;
    // the first matching entry wins. Ids found in no entry (0, 1, 2 and 111..114, for instance)
    // get no text.
    static const struct {
        int first;
        int last;
        const char* text;
    } kHeaders[] = {
        {3, 3, QT_TR_NOOP("Addr")},
        {4, 4, QT_TR_NOOP("Module")},
        {5, 5, QT_TR_NOOP("Type")},
        {6, 6, QT_TR_NOOP("SysType")},
        {7, 7, QT_TR_NOOP("Name")},
        {8, 11, QT_TR_NOOP("Mode")},
        {12, 13, QT_TR_NOOP("Enabled")},
        {14, 15, QT_TR_NOOP("Error")},
        {16, 17, QT_TR_NOOP("Upl. Error")},
        {18, 19, QT_TR_NOOP("FW Version")},
        {20, 20, QT_TR_NOOP("FW Available")},
        {21, 21, QT_TR_NOOP("FW Selected")},
        {22, 23, QT_TR_NOOP("BL Version")},
        {24, 24, QT_TR_NOOP("BL Available")},
        {25, 25, QT_TR_NOOP("BL Selected")},
        {26, 26, QT_TR_NOOP("Module Serial")},
        {27, 27, QT_TR_NOOP("PCB Serial")},
        {28, 28, QT_TR_NOOP("PCB Ver.")},
        {29, 29, QT_TR_NOOP("User str")},
        {30, 30, QT_TR_NOOP("Sp. Cap.")},
        {31, 31, QT_TR_NOOP("Status bits")},
        {32, 32, QT_TR_NOOP("Error code")},
        {33, 34, QT_TR_NOOP("Access")},
        {35, 35, QT_TR_NOOP("Busy")},
        {36, 36, QT_TR_NOOP("Timeout")},
        {37, 37, QT_TR_NOOP("Nack")},
        {38, 38, QT_TR_NOOP("CRC")},
        {39, 39, QT_TR_NOOP("COM")},
        {40, 40, QT_TR_NOOP("Fast log")},
        {41, 41, QT_TR_NOOP("Slow log")},
        {42, 42, QT_TR_NOOP("Main log")},
        {43, 43, QT_TR_NOOP("Text log")},
        {44, 44, QT_TR_NOOP("C-Fast log")},
        {45, 45, QT_TR_NOOP("C-Slow log")},
        {46, 46, QT_TR_NOOP("C-Main log")},
        {47, 47, QT_TR_NOOP("C-Text log")},
        {48, 48, QT_TR_NOOP("Cloud")},
        {49, 49, QT_TR_NOOP("Log download")},
        {50, 50, QT_TR_NOOP("Type")},
        {51, 51, QT_TR_NOOP("Module")},
        {53, 53, QT_TR_NOOP("Type")},
        {54, 54, QT_TR_NOOP("Module")},
        {56, 58, QT_TR_NOOP("Pri Ext")},
        {59, 61, QT_TR_NOOP("Sec Ext")},
        {100, 100, QT_TR_NOOP("Reference WL")},
        {101, 101, QT_TR_NOOP("Actual WL")},
        {102, 102, QT_TR_NOOP("WL offset setpoint")},
        {103, 103, QT_TR_NOOP("Actual WL offset")},
        {104, 104, QT_TR_NOOP("Power")},
        {105, 105, QT_TR_NOOP("Status")},
        {106, 106, QT_TR_NOOP("Power input (mW)")},
        {107, 107, QT_TR_NOOP("Power setpoint (W)")},
        {108, 108, QT_TR_NOOP("Actual power (W)")},
        {109, 109, QT_TR_NOOP("Power setpoint (dBm)")},
        {110, 110, QT_TR_NOOP("Actual power (dBm)")},
        {115, 115, QT_TR_NOOP("Emission")},
        {116, 116, QT_TR_NOOP("Interlock")},
        {117, 117, QT_TR_NOOP("Module Temp")},
        {118, 118, QT_TR_NOOP("User Text")},
        {119, 119, QT_TR_NOOP("Status")},
        {120, 120, QT_TR_NOOP("Log file")},
        {121, 121, QT_TR_NOOP("Log size")},
        {122, 122, QT_TR_NOOP("Interval")},
        {123, 123, QT_TR_NOOP("Status")},
        {124, 124, QT_TR_NOOP("Nuvro status")},
        {125, 125, QT_TR_NOOP("Nuvro output")},
        {126, 126, QT_TR_NOOP("Preamp input")},
        {127, 127, QT_TR_NOOP("Preamp reflection")},
        {128, 128, QT_TR_NOOP("Mid-stage output")},
        {129, 129, QT_TR_NOOP("Mid-stage reflection")},
        {130, 130, QT_TR_NOOP("Stage2 output")},
        {131, 131, QT_TR_NOOP("Stage2 reflection")},
        {132, 132, QT_TR_NOOP("System output")},
        {133, 133, QT_TR_NOOP("Pump1 temp.")},
        {134, 134, QT_TR_NOOP("Pump2 temp.")},
        {135, 135, QT_TR_NOOP("Heatsink temp.")},
    };
    // The single-column device views carry this header; it is never translated.
    if (columnId == 52 || columnId == 55)
        return QStringLiteral("Module");
    // Linear search; the table is small and holds no overlapping ranges.
    for (const auto& header : kHeaders) {
        if (columnId >= header.first && columnId <= header.last)
            return tr(header.text);
    }
    return QVariant();
}

// Headers cannot be changed; every call returns false.
bool DeviceData::setColumnHeader(int columnId, const QVariant& value, int role)
{
    Q_UNUSED(columnId) Q_UNUSED(value) Q_UNUSED(role)
    return false;
}

// Each call creates a new delegate parented to the view, which therefore owns it. A null return
// leaves the column with the view's default delegate.
QAbstractItemDelegate* DeviceData::columnDelegate(QAbstractItemView* view, int columnId)
{
    switch (columnId) {
    // Firmware and bootloader choosers.
    case 20:
    case 24:
        return new AvailableFWDelegate(columnId, view);
    // Lamp columns: extensions answer Qt::UserRole + 5 with their indicator.
    case 104:
    case 105:
    case 115:
    case 116:
        return new DHIndicatorDelegate(columnId, view);
    default:
        return nullptr;
    }
}

// Only the apply column gets a header widget, a parentless "All" check box. Each call creates a
// new box.
QWidget* DeviceData::columnHeaderWidget(int unused, int columnId)
{
    Q_UNUSED(unused)
    if (columnId != 2)
        return nullptr;
    QCheckBox* box = new QCheckBox(QStringLiteral("All"));
    // The toggle handler is connected with no receiver object, so it is called as a plain
    // function. Here it records only headerFlagApply and does not change any row.
    connect(box, &QCheckBox::toggled, &DeviceData::onHeaderApplyToggle);
    // Kept through QPointer, so an entry reads null once its box is deleted.
    chkBoxApplyAllList.append(QPointer<QCheckBox>(box));
    return box;
}

bool DeviceData::headerApply()
{
    return headerFlagApply;
}

void DeviceData::onHeaderApplyToggle(bool checked)
{
    headerFlagApply = checked;
}

// The header should be checked exactly when every device's apply box is checked; an empty device
// list counts as all checked. The signal is emitted only when that differs from headerFlagApply,
// and this method does not write the flag itself.
void DeviceData::refreshHeaderApply()
{
    bool all = true;
    for (DeviceData* item : qAsConst(m_DeviceDataList)) {
        if (item->columnData(2, Qt::CheckStateRole).toInt() != Qt::Checked) {
            all = false;
            break;
        }
    }
    if (all != headerFlagApply)
        emit sigSetHeaderApply(all);
}
