/*
 * Runs a nested event loop until every watched extension reaches a state that the derived class
 * defines, or until a timer expires. waitFor first records each live extension's starting state in
 * extensionStates and connects its report signal and destroyed. It then lets the derived class
 * push the extension towards the state, starts the timer and calls exec. Reports through
 * extensionReported and deletions update the map and recount it, and the loop exits with the count
 * once every live entry is in the state. The timeout exits with the count as it stands.
 */
#include "extensionwaitloop.h"

#include "dhextension.h"
#include "dhextlogging.h"

namespace {

QStringList extensionNames(const QList<QPointer<DHExtension>>& extensions)
{
    QStringList names;
    for (const QPointer<DHExtension>& extension : extensions) {
        if (extension)
            names.append(extension->extGetExtensionId().name);
    }
    return names;
}

} // namespace

ExtensionWaitLoop::ExtensionWaitLoop(const char* operationName, int timeoutMs, QObject* parent)
    : QEventLoop(parent)
    , operationName(operationName)
    , timeoutMs(timeoutMs)
{
}

ExtensionWaitLoop::~ExtensionWaitLoop() = default;

void ExtensionWaitLoop::setTimeout(int milliseconds)
{
    timeoutMs = milliseconds;
}

int ExtensionWaitLoop::timeout() const
{
    return timeoutMs;
}

void ExtensionWaitLoop::noteInitialState(DHExtension* extension, bool inState) const
{
    Q_UNUSED(extension) Q_UNUSED(inState)
}

int ExtensionWaitLoop::waitFor(const QList<QPointer<DHExtension>>& extensions)
{
    qCDebug(lcDhExtensions) << operationName << extensionNames(extensions);

    // The counters start fresh for this wait.
    allInState = true;
    stateCount = 0;
    extensionStates.clear();

    for (const QPointer<DHExtension>& guard : extensions) {
        DHExtension* extension = guard.data();
        if (!extension)
            continue;
        const bool inState = isInState(extension);
        noteInitialState(extension, inState);
        if (inState)
            ++stateCount;
        else
            allInState = false;
        ExtensionState& entry = extensionStates[extension];
        entry.extension = extension;
        entry.inState = inState;
        connectWatched(extension);
        // A deleted extension reports nothing any more; when it was the last one not in the
        // state, its deletion ends the wait.
        connect(extension, &QObject::destroyed, this, &ExtensionWaitLoop::slotExtensionDestroyed,
                Qt::UniqueConnection);
        // The extension is driven only after its entry and connections exist, so a report emitted
        // synchronously inside driveTowardsState already finds its entry and updates allInState.
        if (!inState)
            driveTowardsState(extension);
    }

    waitTimer.setSingleShot(true);
    // If every extension was already in the state, or reported it synchronously above, the timer
    // fires after 1 ms and ends the loop with the count; otherwise it serves as the time-out.
    waitTimer.setInterval(allInState ? 1 : timeoutMs);
    // Queued, so slotTimeout runs as an event inside exec rather than while the timer is being
    // started.
    connect(&waitTimer, &QTimer::timeout, this, &ExtensionWaitLoop::slotTimeout, Qt::QueuedConnection);
    waitTimer.start();

    // Returns the value passed to exit, which every exit path sets to stateCount.
    const int result = exec(QEventLoop::ExcludeUserInputEvents);
    waitTimer.stop();

    for (const QPointer<DHExtension>& extension : extensions) {
        if (!extension)
            continue;
        const auto it = extensionStates.constFind(extension.data());
        // An extension whose guarded pointer went null, or that has no entry, is logged as not in
        // the state.
        const bool inState = it != extensionStates.constEnd() && it->extension && it->inState;
        qCDebug(lcDhExtensions) << operationName << extension->extGetExtensionId().name << stateText(inState);
    }
    return result;
}

void ExtensionWaitLoop::extensionReported(QObject* sender, bool inState, const char* unknownText, const char* reportText)
{
    DHExtension* extension = qobject_cast<DHExtension*>(sender);
    if (!extension) {
        qCDebug(lcDhExtensions) << unknownText;
        return;
    }
    qCDebug(lcDhExtensions) << reportText << extension->extGetExtensionId().name;

    const auto it = extensionStates.find(extension);
    if (it != extensionStates.end())
        it->inState = inState;

    recount();
    // Exits only when everything is in the state; partial progress waits for more reports or for
    // the timer.
    if (allInState)
        exit(stateCount);
}

void ExtensionWaitLoop::recount()
{
    allInState = true;
    stateCount = 0;
    for (const ExtensionState& entry : qAsConst(extensionStates)) {
        if (!entry.extension)
            continue; // deleted meanwhile: counts neither way
        if (entry.inState)
            ++stateCount;
        else
            allInState = false;
    }
}

void ExtensionWaitLoop::slotExtensionDestroyed()
{
    // destroyed may arrive before exec runs or after it returned; only a running loop reacts to
    // it.
    if (!isRunning())
        return;
    recount();
    if (allInState)
        exit(stateCount);
}

void ExtensionWaitLoop::slotTimeout()
{
    // Recounted first, so extensions deleted since the last report do not count.
    recount();
    exit(stateCount);
}
