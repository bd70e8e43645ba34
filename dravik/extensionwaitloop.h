#pragma once

#include "dravik_global.h"

#include <QEventLoop>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>

class DHExtension;

// Common part of the nested loops that wait for a set of extensions to reach one state. A loop
// serves one wait: created on the stack without parent, one wait call, then discarded. While it
// waits, timers, posted events and queued signals are processed, user input is not.
class DRAVIK_EXPORT ExtensionWaitLoop : public QEventLoop
{
    Q_OBJECT

public:
    ~ExtensionWaitLoop() override;

    // The time-out of the wait; the derived class sets its default.
    void setTimeout(int milliseconds);
    int timeout() const;

protected:
    ExtensionWaitLoop(const char* operationName, int timeoutMs, QObject* parent);

    // Waits until every live extension of the list is in the state, or until the time-out;
    // returns how many were in the state when the loop ended.
    int waitFor(const QList<QPointer<DHExtension>>& extensions);

    // What the derived class decides and does per extension.
    virtual bool isInState(DHExtension* extension) const = 0;
    virtual void connectWatched(DHExtension* extension) = 0;
    virtual void driveTowardsState(DHExtension* extension) = 0;
    virtual const char* stateText(bool inState) const = 0;
    virtual void noteInitialState(DHExtension* extension, bool inState) const;

    // The watched signal of an extension arrived with its new value.
    void extensionReported(QObject* sender, bool inState, const char* unknownText, const char* reportText);

    bool allInState = true;
    int stateCount = 0;
    QTimer waitTimer;
    // The awaited extensions, each with whether it has reached the state. Keyed by address, so
    // the order of the map stays intact when an extension is deleted while the loop waits;
    // the guarded pointer tells whether it still exists.
    struct ExtensionState
    {
        QPointer<DHExtension> extension;
        bool inState = false;
    };
    QMap<DHExtension*, ExtensionState> extensionStates;

private slots:
    void slotTimeout();
    void slotExtensionDestroyed();

private:
    void recount();

    const char* operationName;
    int timeoutMs;
};
