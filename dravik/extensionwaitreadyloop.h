#pragma once

#include "extensionwaitloop.h"

// Waits until every extension of a list reports that it is ready; changes nothing itself.
class DRAVIK_EXPORT ExtensionWaitReadyLoop : public ExtensionWaitLoop
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 15000;

    explicit ExtensionWaitReadyLoop(QObject* parent = nullptr);
    ~ExtensionWaitReadyLoop() override;

    int waitForReady(const QList<QPointer<DHExtension>>& extensions);

protected:
    bool isInState(DHExtension* extension) const override;
    void connectWatched(DHExtension* extension) override;
    void driveTowardsState(DHExtension* extension) override;
    const char* stateText(bool inState) const override;
    void noteInitialState(DHExtension* extension, bool inState) const override;

private slots:
    void slotExtReadyChanged(bool ready);
};
