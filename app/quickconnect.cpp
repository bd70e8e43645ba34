/*
 * Shows one styled button that follows a device handler's connection state and asks that handler
 * to open or close ports. The constructor wires the button to onConnectButtonClick, the widget's
 * two signals to the handler's slots, and the handler's state changes back to
 * onConnectStateChanged. It then applies the current state once, so the label and enablement match
 * from the start.
 */
#include "quickconnect.h"

#include "button.h"

#include <QGridLayout>

QuickConnect::QuickConnect(DeviceHandler* handler, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QuickConnect"));
    resize(93, 41);
    setWindowTitle(tr("Form"));
    auto* gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(6, 6, 6, 6);
    button = new Button(this);
    button->setObjectName(QStringLiteral("connectButton"));
    button->setText(QStringLiteral("PushButton"));
    button->setStyleSheet(buttonStyleSheet());
    gridLayout->addWidget(button, 0, 0);

    connect(button, SIGNAL(clicked()), this, SLOT(onConnectButtonClick()));

    connect(this, &QuickConnect::sigOpenPorts, handler, &DeviceHandler::slotOpenPorts);
    connect(this, &QuickConnect::sigClosePorts, handler, &DeviceHandler::slotClosePorts);
    connect(handler, &DeviceHandler::sigConnectStateChanged, this, &QuickConnect::onConnectStateChanged);
    // Replaces the placeholder text set above before the widget is shown; later states arrive
    // through the connection just made.
    onConnectStateChanged(handler->getConnectState());
}

QSize QuickConnect::sizeHint() const
{
    return QSize(100, 60);
}

QString QuickConnect::buttonStyleSheet()
{
    // The rules are joined one per line; they select on the button-size and button-color
    // properties, so the button's look depends on which of these the Button sets.
    static const char* const rules[] = {
        "Button { border-style: none; color: #FFF; font-family: \"Calibri\"; }",
        "Button[button-size=\"normal\"] { font-size: 14px; border-radius: 12px; }",
        "Button[button-size=\"smal\"] { font-size: 12px; border-radius: 8px; }",
        "Button[button-color=\"red\"] { background: #87212E; }",
        "Button[button-color=\"red\"]:disabled { background: #895A60; }",
        "Button[button-color=\"grey\"] { background: #C6C6C6; }",
        "Button[button-color=\"grey\"]:disabled { background: #DDDDDD; }",
        "Button[button-color=\"dark-grey\"] { background: #555; }",
        "Button[button-color=\"dark-grey\"]:disabled { background: #DDDDDD; }",
        "Button[button-color=\"red\"]:hover, Button[button-color=\"grey\"]:hover, "
        "Button[button-color=\"dark-grey\"]:hover { background: #ED6E00; }",
        "Button[button-color=\"red\"]:pressed, Button[button-color=\"grey\"]:pressed, "
        "Button[button-color=\"dark-grey\"]:pressed { background: #F58B2E; }",
    };
    QString sheet;
    for (const char* rule : rules)
        sheet += QLatin1String(rule) + QLatin1Char('\n');
    return sheet;
}

void QuickConnect::onConnectStateChanged(DeviceHandler::eConnectState state)
{
    // Cached for onConnectButtonClick, which decides from this value instead of asking the
    // handler.
    connectState = state;
    switch (state) {
    case DeviceHandler::Disconnected:
        button->setEnabled(true);
        button->setText(tr("Connect"));
        break;
    case DeviceHandler::Connecting:
        button->setEnabled(false);
        button->setText(tr("Connecting"));
        break;
    case DeviceHandler::Connected:
        button->setEnabled(true);
        button->setText(tr("Disconnect"));
        break;
    case DeviceHandler::Disconnecting:
        button->setEnabled(false);
        button->setText(tr("Disconnecting"));
        break;
    }
}

void QuickConnect::onConnectButtonClick()
{
    // While Connecting or Disconnecting the button is disabled and a click does nothing here, so
    // no second request goes out while one is under way. When disconnected the open request
    // carries an empty port list.
    if (connectState == DeviceHandler::Disconnected)
        emit sigOpenPorts(QStringList());
    else if (connectState == DeviceHandler::Connected)
        emit sigClosePorts();
}
