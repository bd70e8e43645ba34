#pragma once

// How long QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE wait for their condition when the test
// names no time of its own. Qt Test's 5 s is too short when a test waits on bus traffic, a
// simulated module or a plug-in starting up on a loaded machine (ctest runs several tests a
// core). A passing check returns as soon as its condition holds, so only a failing one waits
// the whole time.
//
// Every test source gets this header before its own first line (cmake/HalvioTesting.cmake), so
// the tests keep writing the plain macros. Only the Qt Test header that defines them is read
// here: a test may still define a macro that steers another Qt Test header before including it.

#include <QtTest/qtestcase.h>

#define HALVIO_TEST_WAIT_MS 20000

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), HALVIO_TEST_WAIT_MS)
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), HALVIO_TEST_WAIT_MS)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, HALVIO_TEST_WAIT_MS)
