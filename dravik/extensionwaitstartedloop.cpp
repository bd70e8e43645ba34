/*
 * Specialises the wait loop for starting: an extension counts as started when its extStarted flag
 * is set. Extensions not yet started are started with extStart, and each sigExtStarted marks its
 * sender as started. The default time-out is 10 seconds.
 */
#include "extensionwaitstartedloop.h"

#include "dhextension.h"

ExtensionWaitStartedLoop::ExtensionWaitStartedLoop(QObject* parent)
    : ExtensionWaitLoop("ExtensionWaitStartedLoop::waitForStarted", DefaultTimeoutMs, parent)
{
}

ExtensionWaitStartedLoop::~ExtensionWaitStartedLoop() = default;

int ExtensionWaitStartedLoop::waitForStarted(const QList<QPointer<DHExtension>>& extensions)
{
    return waitFor(extensions);
}

bool ExtensionWaitStartedLoop::isInState(DHExtension* extension) const
{
    return extension->extStarted;
}

void ExtensionWaitStartedLoop::connectWatched(DHExtension* extension)
{
    connect(extension, &DHExtension::sigExtStarted, this, &ExtensionWaitStartedLoop::slotExtStarted);
}

void ExtensionWaitStartedLoop::driveTowardsState(DHExtension* extension)
{
    // Emits sigExtStarted, which reaches slotExtStarted directly, before the loop runs.
    extension->extStart();
}

const char* ExtensionWaitStartedLoop::stateText(bool inState) const
{
    return inState ? "started" : "not started";
}

void ExtensionWaitStartedLoop::slotExtStarted()
{
    // Any sigExtStarted counts as started; the extStarted flag is not read again here.
    extensionReported(sender(), true, "slotExtStarted Unknown sender", "Extension started");
}
