#pragma once

#include "extensionwaitloop.h"

// Stops the extensions of a list that are not stopped yet and waits until each has reported
// its stop on its next main-loop tick.
class DRAVIK_EXPORT ExtensionWaitStoppedLoop : public ExtensionWaitLoop
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 10000;

    explicit ExtensionWaitStoppedLoop(QObject* parent = nullptr);
    ~ExtensionWaitStoppedLoop() override;

    int waitForStopped(const QList<QPointer<DHExtension>>& extensions);

protected:
    bool isInState(DHExtension* extension) const override;
    void connectWatched(DHExtension* extension) override;
    void driveTowardsState(DHExtension* extension) override;
    const char* stateText(bool inState) const override;

private slots:
    void slotExtStopped();
};
