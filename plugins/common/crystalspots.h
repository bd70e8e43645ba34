#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

class QDialog;
class QWidget;

// Texts and windows about a harmonics crystal's spots that the laser and module panels share.
namespace CrystalSpots {

// "h hours m minutes", both rounded down.
QString runtimeText(quint64 seconds);

// "h hours of H" for the current spot's run time against the allowed run time (whole hours).
QString runHoursText(quint64 currentSeconds, quint64 maxSeconds);

// A modal table of every spot's run time beside the allowed maximum: a header row, then spot k
// in grid row k. Not yet shown; the caller decides its lifetime.
QDialog* createRuntimesTable(QWidget* parent, const QMap<int, quint64>& runtimes, quint64 maxSeconds,
                             Qt::Alignment cellAlignment);

// Tells the user, without blocking, that emission was left off because the crystal did not
// report that it stopped moving.
void showEmissionStaysOffNotice(QWidget* parent);

} // namespace CrystalSpots
