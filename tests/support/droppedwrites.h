#pragma once

#include <QStringList>

// Counts, for its lifetime, the writes that the bus library reports as dropped unsent: the log
// lines "<n> ordered write(s) to register ... dropped unsent: <why>" of the ordered writes and
// "<n> queued write(s) to register ... dropped unsent: <why>" of a port. Those lines are kept
// here; every other message goes on to the handler installed before (Qt Test's, so that its
// expected messages still count). One instance at a time; messages may come from any thread.
class DroppedWrites
{
public:
    DroppedWrites();
    ~DroppedWrites();
    DroppedWrites(const DroppedWrites&) = delete;
    DroppedWrites& operator=(const DroppedWrites&) = delete;

    // The sum of the counts of the lines so far.
    int count() const;
    // The lines so far, in order.
    QStringList lines() const;
};
