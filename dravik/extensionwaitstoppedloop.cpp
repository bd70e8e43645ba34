/*
 * Specialises the wait loop for stopping: an extension counts as stopped only when extStarted is
 * false and its main-loop timer is inactive. Extensions not yet stopped get extStop, and each
 * sigExtStopped marks its sender as stopped. The default time-out is 10 seconds.
 */
#include "extensionwaitstoppedloop.h"

#include "dhextension.h"

ExtensionWaitStoppedLoop::ExtensionWaitStoppedLoop(QObject* parent)
    : ExtensionWaitLoop("ExtensionWaitStoppedLoop::waitForStopped", DefaultTimeoutMs, parent)
{
}

ExtensionWaitStoppedLoop::~ExtensionWaitStoppedLoop() = default;

int ExtensionWaitStoppedLoop::waitForStopped(const QList<QPointer<DHExtension>>& extensions)
{
    return waitFor(extensions);
}

bool ExtensionWaitStoppedLoop::isInState(DHExtension* extension) const
{
    // A cleared flag alone is not enough; the main-loop timer must also be inactive.
    return !extension->extStarted && !extension->extMainLoopTimer->isActive();
}

void ExtensionWaitStoppedLoop::connectWatched(DHExtension* extension)
{
    connect(extension, &DHExtension::sigExtStopped, this, &ExtensionWaitStoppedLoop::slotExtStopped);
}

void ExtensionWaitStoppedLoop::driveTowardsState(DHExtension* extension)
{
    // The extension reports sigExtStopped on its next tick.
    extension->extStop();
}

const char* ExtensionWaitStoppedLoop::stateText(bool inState) const
{
    return inState ? "stopped" : "not stopped";
}

void ExtensionWaitStoppedLoop::slotExtStopped()
{
    extensionReported(sender(), true, "slotExtStopped Unknown sender", "Extension stopped");
}
