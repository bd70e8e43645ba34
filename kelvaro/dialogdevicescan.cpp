/*
 * Finds devices by UDP discovery and adds the chosen one as a network pipe through KVHandler. The
 * constructor builds the form, binds the socket to the selected host address and bindPort, and
 * sends a request at once. Each readyRead decodes replies into foundDevices, which the device
 * combo box mirrors index for index, and choosing an entry fills the detail labels. Accepting runs
 * done(), which asks before replacing an existing network port of the same name and keeps the
 * dialog open while NetworkPipeAdd reports an error. The discovery endpoint is one process-wide
 * value that each dialog copies when it is constructed.
 */
#include "dialogdevicescan.h"

#include "kvhandler.h"
#include "kvnetworkpipe.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QUdpSocket>

namespace {

// Where the discovery request goes and which local port receives replies; by default the request
// is broadcast to DiscoveryPort and replies are read on that same port.
struct tEndpoint {
    QHostAddress target{QHostAddress::Broadcast};
    quint16 targetPort = DialogDeviceScan::DiscoveryPort;
    quint16 bindPort = DialogDeviceScan::DiscoveryPort;
};

// A single function-local instance per process; only dialogs constructed after a change see the
// new value, because the constructor copies the fields.
tEndpoint& endpoint()
{
    static tEndpoint value;
    return value;
}

constexpr int NameOffset = 12;
constexpr int NameSize = 21;

// Returns the same pointer so that creating and naming a widget fit in one expression.
template<typename T>
T* named(T* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

QFrame* sunkenLine(QWidget* parent, const char* name)
{
    auto* line = named(new QFrame(parent), name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The dialog's widgets, built in code; the dialog owns them as their Qt parent.
struct DialogDeviceScan::Form {
    QComboBox* cBox_foundDevices = nullptr;
    QPushButton* pB_scan = nullptr;
    QLabel* lblSupport = nullptr;
    QLabel* label_IP = nullptr;
    QLabel* label_SenderIP = nullptr;
    QLabel* label_Port = nullptr;
    QLabel* label_ModuleType = nullptr;
    QComboBox* cBox_Protocol = nullptr;
    QComboBox* cBox_HostIP = nullptr;
    QSpinBox* sBox_HostPort = nullptr;
    QSpinBox* sBox_Timeout = nullptr;
    QLabel* ErrorIcon = nullptr;
    QLabel* ErrorString = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    // Every widget gets the dialog as parent; the nested layouts are created without one and are
    // owned by the layout they are added to.
    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("DialogDeviceScan"));
        dialog->resize(231, 335);
        dialog->setWindowTitle(DialogDeviceScan::tr("Dialog"));
        auto* top = named(new QGridLayout(dialog), "gridLayout");

        auto* searchRow = named(new QHBoxLayout(), "horizontalLayout");
        cBox_foundDevices = named(new QComboBox(dialog), "cBox_foundDevices");
        cBox_foundDevices->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pB_scan = named(new QPushButton(DialogDeviceScan::tr("Search Devices"), dialog), "pB_scan");
        searchRow->addWidget(cBox_foundDevices);
        searchRow->addWidget(pB_scan);
        top->addLayout(searchRow, 0, 0);

        auto* details = named(new QGridLayout(), "gridLayout_2");
        details->setContentsMargins(3, 3, 3, 3);
        details->addWidget(sunkenLine(dialog, "line_2"), 0, 0, 1, 2);
        lblSupport = named(new QLabel(DialogDeviceScan::tr("Supported modules"), dialog), "lblSupport");
        lblSupport->setWordWrap(true);
        details->addWidget(lblSupport, 1, 0, 1, 2);
        details->addWidget(sunkenLine(dialog, "line"), 2, 0, 1, 2);

        // Puts a caption in column 0 of the given row; the matching value widget goes in column 1.
        auto title = [&](int row, const char* name, const QString& text) {
            details->addWidget(named(new QLabel(text, dialog), name), row, 0);
        };
        title(3, "label_IP_Title", DialogDeviceScan::tr("IP:"));
        auto* addressRow = named(new QHBoxLayout(), "horizontalLayout_IP");
        label_IP = named(new QLabel(dialog), "label_IP");
        label_SenderIP = named(new QLabel(dialog), "label_SenderIP");
        addressRow->addWidget(label_IP);
        addressRow->addWidget(label_SenderIP, 1);
        details->addLayout(addressRow, 3, 1);
        title(4, "label_Port_Title", DialogDeviceScan::tr("Port:"));
        label_Port = named(new QLabel(dialog), "label_Port");
        details->addWidget(label_Port, 4, 1);
        title(5, "label_ModuleType_Title", DialogDeviceScan::tr("Module type:"));
        label_ModuleType = named(new QLabel(dialog), "label_ModuleType");
        details->addWidget(label_ModuleType, 5, 1);
        title(6, "label_Protocol_Title", DialogDeviceScan::tr("Protocol:"));
        cBox_Protocol = named(new QComboBox(dialog), "cBox_Protocol");
        details->addWidget(cBox_Protocol, 6, 1);
        title(7, "label_HostIP_Title", DialogDeviceScan::tr("Host IP Addr.:"));
        cBox_HostIP = named(new QComboBox(dialog), "cBox_HostIP");
        details->addWidget(cBox_HostIP, 7, 1);
        title(8, "label_HostPort_Title", DialogDeviceScan::tr("Host Port:"));
        sBox_HostPort = named(new QSpinBox(dialog), "sBox_HostPort");
        sBox_HostPort->setRange(1, 65535);
        sBox_HostPort->setValue(10001);
        details->addWidget(sBox_HostPort, 8, 1);
        title(9, "label_Timeout_Title", DialogDeviceScan::tr("Timeout (ms):"));
        sBox_Timeout = named(new QSpinBox(dialog), "sBox_Timeout");
        sBox_Timeout->setRange(100, 1000);
        sBox_Timeout->setValue(250);
        details->addWidget(sBox_Timeout, 9, 1);
        top->addLayout(details, 1, 0);

        auto* errorRow = named(new QHBoxLayout(), "horizontalLayout_2");
        ErrorIcon = named(new QLabel(dialog), "ErrorIcon");
        ErrorIcon->setPixmap(QPixmap(QStringLiteral(":/DialogPortConfig/Images/WarningRed_32.png")));
        ErrorIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        ErrorString = named(new QLabel(dialog), "ErrorString");
        ErrorString->setWordWrap(true);
        errorRow->addWidget(ErrorIcon);
        errorRow->addWidget(ErrorString, 1);
        top->addLayout(errorRow, 2, 0);

        top->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

        auto* buttonRow = named(new QHBoxLayout(), "horizontalLayout_3");
        buttonRow->setSpacing(0);
        buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog),
                          "buttonBox");
        buttonBox->setOrientation(Qt::Horizontal);
        buttonRow->addWidget(buttonBox);
        top->addLayout(buttonRow, 4, 0);
    }
};

// Dialogs that are already open keep the endpoint they copied at construction.
void DialogDeviceScan::setDiscoveryEndpoint(const QHostAddress& target, quint16 targetPort,
                                            quint16 bindPort)
{
    endpoint() = {target, targetPort, bindPort};
}

void DialogDeviceScan::resetDiscoveryEndpoint()
{
    endpoint() = tEndpoint();
}

// setupUi must run first, since every later step uses form's widgets.
DialogDeviceScan::DialogDeviceScan(KVHandler* handler, QString* name, QWidget* parent)
    : QDialog(parent)
    , handler(handler)
    , nameResult(name)
    , form(new Form)
    , target(endpoint().target)
    , targetPort(endpoint().targetPort)
    , bindPort(endpoint().bindPort)
{
    form->setupUi(this);
    connect(form->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(form->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setWindowTitle(QStringLiteral("UDP device discovery"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    form->lblSupport->setText(tr("Please note! Currently only supported by following systems:\nUlvane-XPS"));
    fitNoteAndTitle();
    form->ErrorIcon->hide();
    form->ErrorString->hide();
    // The host list is filled before currentTextChanged is connected, so the addItems call
    // triggers no rebind; updateUdpBind below binds once to the first address.
    form->cBox_HostIP->addItems(KVNetworkPipe::getMachineHostAddresses());
    form->cBox_Protocol->addItem(QStringLiteral("TCP"));
    form->cBox_Protocol->addItem(QStringLiteral("UDP"));

    socket = new QUdpSocket(this);
    updateUdpBind();

    connect(socket, &QUdpSocket::readyRead, this, &DialogDeviceScan::slotProcessPendingDatagram);
    connect(form->pB_scan, &QPushButton::clicked, this, &DialogDeviceScan::slotSearchDevices);
    connect(form->cBox_foundDevices, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DialogDeviceScan::slotIndexChanged);
    // Choosing another host address rebinds the socket to that address.
    connect(form->cBox_HostIP, &QComboBox::currentTextChanged, this,
            QOverload<const QString&>::of(&DialogDeviceScan::updateUdpBind));

    // Searches once on opening; the reply handler is already connected, so early replies are not
    // lost.
    slotSearchDevices();
}

// Minimum width is the larger of the widest note line plus the layout margins plus 24, and the
// title width plus 160; e.g. note 300 and margins 9+9 give 342, title 150 gives 310, so 342.
void DialogDeviceScan::fitNoteAndTitle()
{
    const QFontMetrics note(form->lblSupport->font());
    int noteWidth = 0;
    for (const QString& line : form->lblSupport->text().split(QLatin1Char('\n')))
        noteWidth = qMax(noteWidth, note.horizontalAdvance(line));
    // The title bar also holds the window's icon and buttons.
    const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(windowTitle()) + 160;
    const QMargins margins = layout()->contentsMargins();
    setMinimumWidth(qMax(noteWidth + margins.left() + margins.right() + 24, titleWidth));
    // The wrapped note keeps its full height at that width.
    form->lblSupport->setMinimumHeight(form->lblSupport->heightForWidth(noteWidth + 8));
    adjustSize();
}

DialogDeviceScan::~DialogDeviceScan()
{
    delete form;
}

// disconnectFromHost returns the socket to the unconnected state, which bind needs before it can
// run again; an empty ip means the combo box's current text. ShareAddress lets other sockets bind
// the same port.
void DialogDeviceScan::updateUdpBind(const QString& ip)
{
    socket->disconnectFromHost();
    const QString address = ip.isEmpty() ? form->cBox_HostIP->currentText() : ip;
    socket->bind(QHostAddress(address), bindPort, QAbstractSocket::ShareAddress);
}

void DialogDeviceScan::updateUdpBind()
{
    updateUdpBind(QString());
}

// The combo box and foundDevices are cleared together so their indices stay aligned; clearing
// emits currentIndexChanged(-1), which slotIndexChanged ignores.
void DialogDeviceScan::slotSearchDevices()
{
    form->cBox_foundDevices->clear();
    foundDevices.clear();

    // The request is DiscoveryTag alone, written big-endian; decodeReply expects it echoed at the
    // start of every reply.
    QByteArray request;
    QDataStream stream(&request, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << DiscoveryTag;

    if (socket->writeDatagram(request, target, targetPort) < 0)
        qDebug().noquote() << QStringLiteral("Failed to write datagram, error = ") + socket->errorString();
}

// A reply is exactly ReplySize bytes: tag in bytes 0–3 (big-endian), IPv4 address in 4–7, port in
// 8–9 and module type in 10–11 (both little-endian), name from byte 12, and an XOR check byte
// last. Too short or wrong tag or wrong size gives ReplyIgnored; a check mismatch gives
// ReplyDamaged.
DialogDeviceScan::tReplyCheck DialogDeviceScan::decodeReply(const QByteArray& datagram, tFoundDevice& device)
{
    if (datagram.size() < 4)
        return ReplyIgnored;
    const auto* bytes = reinterpret_cast<const quint8*>(datagram.constData());
    const quint32 tag = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8)
                        | quint32(bytes[3]);
    if (tag != DiscoveryTag || datagram.size() != ReplySize)
        return ReplyIgnored;

    // The last byte must equal the XOR of all bytes before it; e.g. 0x01, 0x02, 0x04 XOR to 0x07.
    quint8 check = 0;
    for (int i = 0; i < ReplySize - 1; ++i)
        check ^= bytes[i];
    if (check != bytes[ReplySize - 1]) {
        qDebug() << "UDP discovery: CRC mismatch";
        return ReplyDamaged;
    }

    device.address = QStringLiteral("%1.%2.%3.%4").arg(bytes[4]).arg(bytes[5]).arg(bytes[6]).arg(bytes[7]);
    // Low byte first: bytes 0x11, 0x27 give 0x2711 = 10001.
    device.port = quint16(bytes[8] | (bytes[9] << 8));
    device.moduleType = quint16(bytes[10] | (bytes[11] << 8));
    QByteArray nameField = datagram.mid(NameOffset, NameSize);
    // The name ends at the first NUL; with none, all 21 bytes are kept.
    const int end = nameField.indexOf('\0');
    if (end >= 0)
        nameField.truncate(end);
    device.name = QString::fromUtf8(nameField);
    return ReplyValid;
}

void DialogDeviceScan::slotProcessPendingDatagram()
{
    // Reads until the queue is empty or a damaged reply stops the loop.
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram(socket->pendingDatagramSize());
        tFoundDevice device;
        switch (decodeReply(datagram.data(), device)) {
        case ReplyIgnored:
            continue;
        case ReplyDamaged:
            // The rest waits for the next readyRead, which the pending data raises again.
            return;
        case ReplyValid:
            break;
        }
        bool isIPv4 = false;
        const quint32 sender = datagram.senderAddress().toIPv4Address(&isIPv4);
        device.sender = isIPv4 ? QHostAddress(sender).toString() : datagram.senderAddress().toString();
        // The device is appended before its combo entry because the first addItem on an empty box
        // selects index 0 at once, and slotIndexChanged then reads foundDevices at that index.
        foundDevices.append(device);
        form->cBox_foundDevices->addItem(device.name);
    }
}

void DialogDeviceScan::slotIndexChanged(int newIndex)
{
    // -1 arrives when the box is cleared; an out-of-range index leaves the labels as they were.
    if (newIndex < 0 || newIndex >= foundDevices.size())
        return;
    const tFoundDevice& device = foundDevices.at(newIndex);
    form->label_IP->setText(device.address);
    form->label_SenderIP->setText(tr("(reply from %1)").arg(device.sender));
    form->label_Port->setText(QString::number(device.port));
    // Shown in upper-case hex, e.g. 255 as 0xFF.
    form->label_ModuleType->setText(QStringLiteral("0x") + QString::number(device.moduleType, 16).toUpper());
}

// Rejecting, or having no handler, closes without adding anything; on the accept path the dialog
// closes only once the pipe is added.
void DialogDeviceScan::done(int r)
{
    if (r != QDialog::Accepted || !handler) {
        QDialog::done(r);
        return;
    }

    const QAbstractSocket::SocketType protocol =
        form->cBox_Protocol->currentText() == QLatin1String("TCP") ? QAbstractSocket::TcpSocket
                                                                   : QAbstractSocket::UdpSocket;
    // With nothing selected, an empty device is passed on, and NetworkPipeAdd's result decides the
    // outcome.
    tFoundDevice device;
    const int index = form->cBox_foundDevices->currentIndex();
    if (index >= 0 && index < foundDevices.size())
        device = foundDevices.at(index);

    // A reply may name a port the user configured; never replace that one without asking.
    if (!device.name.isEmpty() && handler->GetPipeNames(false).contains(device.name)) {
        const KVPipeListEntry existing = handler->GetPipe(device.name);
        // Asks only when the existing entry is valid and pipeSerial() is false; answering No
        // leaves the dialog open with nothing changed.
        if (existing.isValid() && !existing.pipeSerial()) {
            const QString question =
                tr("The network port '%1' already exists (system %2:%3).\n"
                   "Replace it with the device at %4:%5 (reply from %6)?")
                    .arg(device.name, existing.pipeClientAddress(),
                         QString::number(existing.pipeClientPort()), device.address,
                         QString::number(device.port), device.sender);
            const auto answer = QMessageBox::question(this, tr("Replace network port"), question,
                                                      QMessageBox::Yes | QMessageBox::No,
                                                      QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
        }
    }

    const NetworkPipeResults outcome =
        handler->NetworkPipeAdd(device.name, form->cBox_HostIP->currentText(), form->sBox_HostPort->value(),
                                device.address, device.port, protocol, form->sBox_Timeout->value(), false);
    // An empty message means success; otherwise the message is shown and the dialog stays open so
    // the settings can be changed.
    const QString error = KVHandler::NetworkPipeErrMsg(outcome);
    if (!error.isEmpty()) {
        form->ErrorIcon->show();
        form->ErrorString->show();
        form->ErrorString->setText(error);
        return;
    }
    // nameResult is optional; when given, it receives the name of the added pipe.
    if (nameResult)
        *nameResult = device.name;
    QDialog::done(QDialog::Accepted);
}
