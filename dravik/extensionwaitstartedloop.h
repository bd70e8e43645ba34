#pragma once

#include "extensionwaitloop.h"

// Starts the extensions of a list that are not started yet and waits until all are started.
class DRAVIK_EXPORT ExtensionWaitStartedLoop : public ExtensionWaitLoop
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 10000;

    explicit ExtensionWaitStartedLoop(QObject* parent = nullptr);
    ~ExtensionWaitStartedLoop() override;

    int waitForStarted(const QList<QPointer<DHExtension>>& extensions);

protected:
    bool isInState(DHExtension* extension) const override;
    void connectWatched(DHExtension* extension) override;
    void driveTowardsState(DHExtension* extension) override;
    const char* stateText(bool inState) const override;

private slots:
    void slotExtStarted();
};
