/*
 * Waits until the register's read request is gone, then flushes the register's thread queue and
 * this thread's posted events.
 */
#include "readheard.h"

#include "kvregister.h"

#include <QCoreApplication>
#include <QtTest>

bool waitForReadHeard(KVRegister* reg)
{
    if (!reg || !QTest::qWaitFor([reg] { return !reg->hasReadRequest(); }, HALVIO_TEST_WAIT_MS))
        return false;
    QMetaObject::invokeMethod(reg, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents();
    return true;
}
