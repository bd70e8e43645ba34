#pragma once

#include "simframedecoder.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
class SimBus;
class SimPty;
class SimSender;

// The bus reached through a pseudo-terminal: the application opens slavePath() as its serial
// port. Reads the master side when it becomes readable, writes replies to it and keeps what
// the terminal cannot take yet until it can.
class SimPtyTransport : public QObject
{
    Q_OBJECT

public:
    explicit SimPtyTransport(SimBus* bus);
    ~SimPtyTransport() override;

    bool isOpen() const;
    QString slavePath() const;
    QString errorString() const;
    int baudRate() const; // as set on the terminal, 0 when unknown

private:
    void readMaster();
    void writeMaster(const QByteArray& bytes);
    void flushPending();

    SimBus* m_bus;
    std::unique_ptr<SimPty> m_pty;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    SimSender* m_sender = nullptr;
    SimFrameDecoder m_decoder;
    QByteArray m_pending;
};
