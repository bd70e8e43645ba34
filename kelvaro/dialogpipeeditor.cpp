/*
 * Creates or edits one network port through the handler. The constructor looks the given name up
 * with GetPipe: a valid non-serial entry fills the fields and sets edit mode, and anything else
 * fills defaults for a new port. On OK, done() reads the fields and calls NetworkPipeAdd; in edit
 * mode it first checks both addresses and renames the port, and renames it back if the add then
 * fails. The outcome goes through NetworkPipeErrMsg: non-empty text appears in the error row and
 * keeps the dialog open, otherwise the final name is written back through the caller's pointer.
 */
#include "dialogpipeeditor.h"

#include "kvhandler.h"
#include "kvnetworkpipe.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>

// The editor's widgets, built in code; the dialog owns them as their Qt parent.
struct DialogPipeEditor::Form {
    QLineEdit* lineEditPipeName = nullptr;
    QComboBox* cmbProtocol = nullptr;
    QComboBox* cmbLocalAddress = nullptr;
    QSpinBox* sbLocalPort = nullptr;
    QLineEdit* lineEditRemoteAddress = nullptr;
    QSpinBox* sbRemotePort = nullptr;
    QSpinBox* sbTimeout = nullptr;
    QLabel* ErrorIcon = nullptr;
    QLabel* ErrorString = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog);
};

namespace {

// Sets the object name and hands back the same pointer, so a widget is created and named in one
// expression.
template<typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Captions sit right-aligned against the field that follows them in the grid.
QLabel* caption(QWidget* parent, const char* name, const QString& text)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QSpinBox* spinBox(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(minimum, maximum);
    return box;
}

// The width a field needs to show the sample text, with its frame and text margins.
int textFieldWidth(const QWidget* field, const QString& sample)
{
    // E.g. a sample measuring 100 pixels gives a minimum width of 124.
    return field->fontMetrics().horizontalAdvance(sample) + 24;
}

} // namespace

void DialogPipeEditor::Form::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("DialogPipeEditor"));
    dialog->resize(357, 216);

    auto* outer = named(new QGridLayout(dialog), "gridLayout_2");
    outer->setContentsMargins(4, 4, 4, 4);
    auto* grid = named(new QGridLayout(), "gridLayout");
    grid->setContentsMargins(2, 2, 2, 2);
    outer->addLayout(grid, 0, 0);

    lineEditPipeName = named(new QLineEdit(dialog), "lineEditPipeName");
    cmbProtocol = named(new QComboBox(dialog), "cmbProtocol");
    cmbLocalAddress = named(new QComboBox(dialog), "cmbLocalAddress");
    // Both ports may take any 16-bit value; the time-out is limited to 100..255.
    sbLocalPort = spinBox(dialog, "sbLocalPort", 0, 65535);
    lineEditRemoteAddress = named(new QLineEdit(dialog), "lineEditRemoteAddress");
    sbRemotePort = spinBox(dialog, "sbRemotePort", 0, 65535);
    sbTimeout = spinBox(dialog, "sbTimeout", 100, 255);
    // Room for a descriptive name and for a full IPv4 address.
    lineEditPipeName->setMinimumWidth(textFieldWidth(lineEditPipeName, QString(24, QLatin1Char('n'))));
    lineEditRemoteAddress->setMinimumWidth(textFieldWidth(lineEditRemoteAddress, QStringLiteral("255.255.255.255")));
    // Gets 24 pixels beyond the line edit's width for the same sample, since a combo box also
    // draws its drop-down button.
    cmbLocalAddress->setMinimumWidth(textFieldWidth(cmbLocalAddress, QStringLiteral("255.255.255.255")) + 24);

    // Four columns, with captions in 0 and 2 and fields in 1 and 3. Rows 0 to 3 hold name and
    // protocol, host, system and the time-out; the error row and the buttons span all four columns
    // in rows 4 and 5.
    grid->addWidget(caption(dialog, "label_6", DialogPipeEditor::tr("Name:")), 0, 0);
    grid->addWidget(lineEditPipeName, 0, 1);
    grid->addWidget(caption(dialog, "label_5", DialogPipeEditor::tr("Protocol:")), 0, 2);
    grid->addWidget(cmbProtocol, 0, 3);
    grid->addWidget(caption(dialog, "label", DialogPipeEditor::tr("Host IP Addr.:")), 1, 0);
    grid->addWidget(cmbLocalAddress, 1, 1);
    grid->addWidget(caption(dialog, "label_2", DialogPipeEditor::tr("Host Port:")), 1, 2);
    grid->addWidget(sbLocalPort, 1, 3);
    grid->addWidget(caption(dialog, "label_3", DialogPipeEditor::tr("System IP Addr.:")), 2, 0);
    grid->addWidget(lineEditRemoteAddress, 2, 1);
    grid->addWidget(caption(dialog, "label_4", DialogPipeEditor::tr("System Port:")), 2, 2);
    grid->addWidget(sbRemotePort, 2, 3);
    grid->addWidget(caption(dialog, "label_7", DialogPipeEditor::tr("Timeout (ms):")), 3, 2);
    grid->addWidget(sbTimeout, 3, 3);

    auto* errorRow = named(new QHBoxLayout(), "horizontalLayout");
    ErrorIcon = named(new QLabel(dialog), "ErrorIcon");
    ErrorIcon->setPixmap(QPixmap(QStringLiteral(":/DialogPortConfig/Images/WarningRed_32.png")));
    ErrorIcon->setAlignment(Qt::AlignRight | Qt::AlignTop);
    ErrorIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ErrorString = named(new QLabel(dialog), "ErrorString");
    ErrorString->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    ErrorString->setWordWrap(true);
    ErrorString->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    errorRow->addWidget(ErrorIcon);
    errorRow->addWidget(ErrorString, 1);
    grid->addLayout(errorRow, 4, 0, 1, 4);

    buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog),
                      "buttonBox");
    grid->addWidget(buttonBox, 5, 0, 1, 4);
}

DialogPipeEditor::DialogPipeEditor(KVHandler* handler, const QString& title, QString* name,
                                   bool nameFixed, int x, int y, QWidget* parent)
    : QDialog(parent)
    , ui(new Form)
    , handler(handler)
    , resultName(name)
{
    ui->setupUi(this);
    // Replaces all window flags with Qt::Tool rather than adding to them.
    setWindowFlags(Qt::Tool);
    // (-1, -1) keeps the position the window system picks; any other pair moves the window, e.g.
    // (-1, 200) moves it to x = -1.
    if (x != -1 || y != -1)
        move(x, y);

    ui->buttonBox->button(QDialogButtonBox::Ok)
        ->setIcon(QIcon(QStringLiteral(":/DialogPortConfig/Images/Check_16.png")));
    ui->buttonBox->button(QDialogButtonBox::Cancel)
        ->setIcon(QIcon(QStringLiteral(":/DialogPortConfig/Images/Close_16.png")));
    ui->ErrorIcon->hide();
    ui->ErrorString->hide();

    // The item index equals the socket type: TcpSocket 0, UdpSocket 1.
    ui->cmbProtocol->addItem(QStringLiteral("TCP"));
    ui->cmbProtocol->addItem(QStringLiteral("UDP"));
    // Each group takes at most three digits; the mask alone does not keep a group at or below 255.
    ui->lineEditRemoteAddress->setInputMask(QStringLiteral("000.000.000.000"));
    // Only this machine's own addresses are offered as host address.
    ui->cmbLocalAddress->addItems(KVNetworkPipe::getMachineHostAddresses());

    // Only a network port can be edited here; any other name (a serial port included) gives
    // the form of a new network port.
    const QString current = resultName ? *resultName : QString();
    // Without a handler the dialog always shows the new-port form.
    if (handler) {
        const KVPipeListEntry found = handler->GetPipe(current);
        if (found.isValid() && !found.pipeSerial())
            entry = found;
    }

    // New-port defaults: UDP, both ports 10001 and the smallest time-out the spin box allows.
    if (!entry.isValid()) {
        setWindowTitle(title.isEmpty() ? tr("Append network connection") : title);
        ui->lineEditPipeName->setText(tr("New connection"));
        ui->sbLocalPort->setValue(10001);
        ui->cmbProtocol->setCurrentIndex(1);
        ui->lineEditRemoteAddress->setText(QStringLiteral("192.168.1.100"));
        ui->sbRemotePort->setValue(10001);
        ui->sbTimeout->setValue(100);
        editMode = false;
    } else {
        setWindowTitle(title.isEmpty() ? tr("Edit network connection") : title);
        ui->lineEditPipeName->setText(entry.pipeName());
        // The stored host address must match an item exactly, case included. An address this
        // machine no longer has falls back to the first item, which an accepted run then stores.
        const int hostIndex = ui->cmbLocalAddress->findText(entry.pipeHostAddress(),
                                                            Qt::MatchExactly | Qt::MatchCaseSensitive);
        ui->cmbLocalAddress->setCurrentIndex(hostIndex >= 0 ? hostIndex : 0);
        ui->sbLocalPort->setValue(entry.pipeHostPort());
        // Any protocol other than TCP selects the UDP item.
        ui->cmbProtocol->setCurrentIndex(entry.pipeProtocol() == QAbstractSocket::TcpSocket ? 0 : 1);
        ui->lineEditRemoteAddress->setText(entry.pipeClientAddress());
        ui->sbRemotePort->setValue(entry.pipeClientPort());
        ui->sbTimeout->setValue(entry.pipeTimeout());
        editMode = true;
    }
    // A locked name is still read in done(), so the port keeps its name.
    ui->lineEditPipeName->setEnabled(!nameFixed);

    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DialogPipeEditor::~DialogPipeEditor()
{
    delete ui;
}

void DialogPipeEditor::showError(const QString& text)
{
    ui->ErrorIcon->show();
    ui->ErrorString->show();
    ui->ErrorString->setText(text);
}

void DialogPipeEditor::done(int result)
{
    // Cancel, closing the window or a missing handler end at once, without touching the port list
    // or the caller's name.
    if (result != QDialog::Accepted || !handler) {
        QDialog::done(result);
        return;
    }

    // Chosen by item text; the two items are the only choices, so anything but TCP means UDP.
    const QAbstractSocket::SocketType protocol =
        ui->cmbProtocol->currentText() == QLatin1String("TCP") ? QAbstractSocket::TcpSocket
                                                               : QAbstractSocket::UdpSocket;
    const QString newName = ui->lineEditPipeName->text();
    const QString hostAddress = ui->cmbLocalAddress->currentText();
    const QString clientAddress = ui->lineEditRemoteAddress->text();
    // Reads the spin boxes when called, so both branches send the values on screen at that moment.
    auto addPipe = [&]() {
        return handler->NetworkPipeAdd(newName, hostAddress, ui->sbLocalPort->value(), clientAddress,
                                       ui->sbRemotePort->value(), protocol, ui->sbTimeout->value(),
                                       false);
    };

    NetworkPipeResults outcome = PipeOk;
    if (!editMode) {
        outcome = addPipe();
    } else {
        // Check the addresses before renaming, in the order the port list checks them, so that
        // a refused address never leaves the port renamed with its old settings.
        const QString oldName = resultName ? *resultName : entry.pipeName();
        if (!KVHandler::validIPEntry(clientAddress))
            outcome = PipeInvalidRemoteAddress;
        else if (!KVHandler::validIPEntry(hostAddress))
            outcome = PipeInvalidLocalAddress;
        else
            outcome = handler->NetworkPipeRename(oldName, newName);
        if (outcome == PipeOk) {
            outcome = addPipe();
            // Undo only when the name changed, so the port goes back to its old name.
            if (outcome != PipeOk && oldName != newName)
                handler->NetworkPipeRename(newName, oldName); // undo the rename
        }
    }

    // An empty message counts as success; any other outcome, the address checks above included, is
    // shown and the dialog stays open.
    const QString error = KVHandler::NetworkPipeErrMsg(outcome);
    if (!error.isEmpty()) {
        showError(error);
        return;
    }
    // The caller receives the name as typed, which is the port's name after success.
    if (resultName)
        *resultName = newName;
    QDialog::done(QDialog::Accepted);
}
