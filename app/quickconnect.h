#pragma once

#include "devicehandler.h"

#include <QSize>
#include <QStringList>
#include <QWidget>

class Button;

// One button that opens all ports or closes them, following the connection state.
class QuickConnect : public QWidget
{
    Q_OBJECT

public:
    QuickConnect(DeviceHandler* handler, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    Button* connectButton() const { return button; }
    DeviceHandler::eConnectState connectStateShown() const { return connectState; }

    // The button's own style sheet.
    static QString buttonStyleSheet();

signals:
    void sigOpenPorts(QStringList pipenames);
    void sigClosePorts();

public slots:
    void onConnectStateChanged(DeviceHandler::eConnectState connectState);
    void onConnectButtonClick();

private:
    Button* button = nullptr;
    DeviceHandler::eConnectState connectState = DeviceHandler::Disconnected;
};
