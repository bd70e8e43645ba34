#pragma once

#include "kelvaro_global.h"

#include <QObject>
#include <QPointer>

#include <functional>

class KVController;
class QThread;

// The facade's record of one port: the port thread, the controller living in it, and what the
// facade has heard of the port so far.
//
// The record lives in the GUI thread. It also holds the hand-over of the controller's blocking
// signals (opening, opened, open failure, closing, closed): the port thread waits until the
// facade has taken such a signal in, except while a thread is itself blocked on that port
// thread (a forwarded device call, or a close that waits for the thread to end); then the
// signal is only queued, so that neither side waits for the other.
class KELVARO_EXPORT KVHCtrlData : public QObject
{
    Q_OBJECT

public:
    explicit KVHCtrlData(QObject* parent = nullptr);
    ~KVHCtrlData() override;

    QPointer<QThread> thread;
    QPointer<KVController> controller;
    bool opened = false;    // from the controller's sigOpening to its sigClosed
    bool scanEnded = false; // the bus scan has ended (or the open failed) since sigOpening
    bool closing = false;   // from the controller's sigClosing to its next sigOpening

    // Runs fn in the receiver's thread and waits for it, unless some thread is blocked on the
    // calling thread (see CallerWaiting) — then fn is only queued. Also returns when the
    // receiver is deleted before fn could run. Called in the port thread.
    static void relayBlocking(QObject* receiver, std::function<void()> fn);

    // Marks, for its lifetime, that the calling thread is blocked on the target thread.
    class KELVARO_EXPORT CallerWaiting
    {
    public:
        explicit CallerWaiting(QThread* target);
        ~CallerWaiting();
        CallerWaiting(const CallerWaiting&) = delete;
        CallerWaiting& operator=(const CallerWaiting&) = delete;

    private:
        QThread* m_target;
    };

    // Whether some thread is blocked on the target thread right now.
    static bool isCallerWaiting(QThread* target);
};
