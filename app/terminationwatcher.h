#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the desktop session's termination requests (SIGTERM, SIGINT, SIGHUP on Unix) into a
// normal close of the application's windows, so that the window state, the application log and
// the port list are saved as on a close by the user. Does nothing on other platforms.
// One instance per process.
class TerminationWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

    bool isActive() const { return m_notifier != nullptr; }

signals:
    void terminationRequested();

private slots:
    void onSignalled();

private:
    QSocketNotifier* m_notifier = nullptr;
};
