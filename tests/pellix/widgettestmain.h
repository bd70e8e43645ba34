#pragma once

// QTEST_MAIN for widget tests that also run on their own, outside ctest, on a machine without
// a display: with no platform chosen and no display to use, they draw offscreen.
#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>
#include <QtWidgets/QApplication>
#include <QtTest/QtTest>

#define HALVIO_WIDGET_TEST_MAIN(TestObject)                                                  \
    int main(int argc, char* argv[])                                                           \
    {                                                                                          \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") \
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))                                 \
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));                               \
        QApplication app(argc, argv);                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
        QTEST_DISABLE_KEYPAD_NAVIGATION                                                        \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }
