#pragma once

// The clock a Talvex view shows of a simulated module: the module's clock runs on from the time
// its set gives it, and the view shows it as last read.

#include "pluginfixture.h"
#include "simdevice.h"

#include <QTime>

// The view's time field as shown.
inline QString shownTimeText(QWidget* view)
{
    return widgetNamed<QWidget>(view, "timeField")->property("text").toString();
}

// Whether the view shows the module's clock (register 0x33) as read at some moment since it
// started at `start`: not before that, and not after the module's time now.
inline bool showsRunningClock(QWidget* view, const SimDevice& module, QTime start)
{
    const QTime shown = QTime::fromString(shownTimeText(view), QStringLiteral("hh:mm:ss"));
    // Read after the field: the clock it showed was read before.
    const QByteArray clock = module.clockValue(0x33); // second, minute, hour, day, month, year
    return shown.isValid() && clock.size() >= 3 && shown >= start
        && shown <= QTime(quint8(clock.at(2)), quint8(clock.at(1)), quint8(clock.at(0)));
}
