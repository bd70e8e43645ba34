#pragma once

#include "kelvaro_global.h"

class QSqlDatabase;

// A use of Qt Sql by the device-log store's users, held for as long as the use lasts: every
// statement, transaction, connection opened or closed, and every QSqlDatabase or QSqlQuery
// object made or destroyed by the downloaders and record writers in their own threads.
//
// exit() destroys Qt Sql's own objects with static storage while those threads may still run
// (a library that gives up calls exit() from within the program's run, such as the X platform
// plug-in when the display goes). So that none of them uses an object already destroyed, an
// exit handler runs before those objects go: it stops new uses, waits a short while for the
// uses under way to end (a commit under way is so completed), and lets exit() go on. A thread
// that comes to a use after that is held there until the process is gone. The thread that
// calls exit() is never held. Nothing else changes: the exit status is exit()'s own, and a
// thread still inside a use when the wait ends is left as it is.
//
// Uses nest: a use inside another one of the same thread is never held.
class KELVARO_EXPORT KVLogStoreAccess
{
public:
    KVLogStoreAccess();
    ~KVLogStoreAccess();
    KVLogStoreAccess(const KVLogStoreAccess&) = delete;
    KVLogStoreAccess& operator=(const KVLogStoreAccess&) = delete;

    // How long the exit handler waits for the uses under way.
    static constexpr int ExitWaitMs = 2000;

    // Registers the exit handler (again) once the caller's thread has used Qt Sql on db, its
    // open connection: exit handlers and the destructors of objects with static storage run in
    // the reverse order of their registration, and Qt Sql registers its own objects when they
    // are first used. The handler is therefore armed anew by each connection that opens, after
    // its first uses; a further run of it finds nothing to stop.
    static void armExitStop(QSqlDatabase& db);

    // Threads held at a use since the exit handler ran (for tests).
    static int heldThreads();
};
