/*
 * Specialises the wait loop for readiness: an extension counts once extIsReady is true, and
 * nothing is done to drive it. Each sigExtReadyChanged value is recorded as it arrives, so an
 * extension can also drop back out of the state. The default time-out is 15 seconds.
 */
#include "extensionwaitreadyloop.h"

#include "dhextension.h"
#include "dhextlogging.h"

ExtensionWaitReadyLoop::ExtensionWaitReadyLoop(QObject* parent)
    : ExtensionWaitLoop("ExtensionWaitReadyLoop::waitForReady", DefaultTimeoutMs, parent)
{
}

ExtensionWaitReadyLoop::~ExtensionWaitReadyLoop() = default;

int ExtensionWaitReadyLoop::waitForReady(const QList<QPointer<DHExtension>>& extensions)
{
    return waitFor(extensions);
}

bool ExtensionWaitReadyLoop::isInState(DHExtension* extension) const
{
    return extension->extIsReady();
}

void ExtensionWaitReadyLoop::connectWatched(DHExtension* extension)
{
    connect(extension, &DHExtension::sigExtReadyChanged, this, &ExtensionWaitReadyLoop::slotExtReadyChanged);
}

void ExtensionWaitReadyLoop::driveTowardsState(DHExtension* extension)
{
    // Readiness is the extension's own business; the loop only watches.
    Q_UNUSED(extension)
}

const char* ExtensionWaitReadyLoop::stateText(bool inState) const
{
    return inState ? "ready" : "not ready";
}

void ExtensionWaitReadyLoop::noteInitialState(DHExtension* extension, bool inState) const
{
    qCDebug(lcDhExtensions) << "waitForReady -" << extension->extGetExtensionId().name << inState;
}

void ExtensionWaitReadyLoop::slotExtReadyChanged(bool ready)
{
    // The reported value is passed through unchanged, so a change to not ready is recorded too and
    // blocks completion.
    extensionReported(sender(), ready, "slotExtReady Unknown sender", "Extension ready changed");
}
