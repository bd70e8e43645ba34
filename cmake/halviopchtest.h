// The Qt headers every test includes, precompiled once for all test programs
// (cmake/HalvioPrecompiledHeaders.cmake). Keep it to what nearly every test includes anyway:
// each file that uses it also pays for the templates its headers instantiate.
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QWidget>
// Qt Test's QTRY_* macros with the tests' longer default wait (read after Qt Test itself).
#include "../tests/support/environment/testwaits.h"
