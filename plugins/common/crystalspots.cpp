/*
 * Formats crystal-spot run times as whole hours and minutes, and builds the two windows about
 * spots. One is a modal runtimes table, returned unshown. The other is a non-blocking warning that
 * deletes itself once closed.
 */
#include "crystalspots.h"
#include "pagewidgets.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVariant>

namespace CrystalSpots {

namespace {

using PageWidgets::typedLabel;

} // namespace

QString runtimeText(quint64 seconds)
{
    // Integer division rounds down: 7325 s gives "2 hours 2 minutes".
    return QStringLiteral("%1 hours %2 minutes").arg(seconds / 3600).arg((seconds % 3600) / 60);
}

QString runHoursText(quint64 currentSeconds, quint64 maxSeconds)
{
    // Example: 9000 and 36000 seconds give "2 hours of 10".
    return QStringLiteral("%1 hours of %2").arg(currentSeconds / 3600).arg(maxSeconds / 3600);
}

QDialog* createRuntimesTable(QWidget* parent, const QMap<int, quint64>& runtimes, quint64 maxSeconds,
                             Qt::Alignment cellAlignment)
{
    auto* dialog = new QDialog(parent);
    dialog->setModal(true);
    // Clears only the help-button hint from the dialog's existing flags.
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* grid = new QGridLayout();
    dialog->setLayout(grid);
    const char* const headers[3] = {"Spot", "Current runtime", "Maximum runtime"};
    for (int column = 0; column < 3; ++column)
        grid->addWidget(typedLabel(QString::fromLatin1(headers[column]), "label-header"), 0, column, cellAlignment);
    // The maximum is formatted once and repeated in every spot row.
    const QString maximum = runtimeText(maxSeconds);
    for (auto it = runtimes.cbegin(); it != runtimes.cend(); ++it) {
        // Each spot's number is its grid row, so rows follow the map's ascending keys and missing
        // numbers leave empty rows.
        grid->addWidget(typedLabel(QString::number(it.key()), "label"), it.key(), 0, cellAlignment);
        grid->addWidget(typedLabel(runtimeText(it.value()), "text"), it.key(), 1, cellAlignment);
        grid->addWidget(typedLabel(maximum, "text"), it.key(), 2, cellAlignment);
    }
    return dialog;
}

void showEmissionStaysOffNotice(QWidget* parent)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Crystal spot"),
                                QStringLiteral("The module has not reported that the crystal stopped "
                                               "moving. Emission stays off; switch it on again once "
                                               "the spot change has finished."),
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("emissionStaysOffBox"));
    // Deletes itself once closed, so the caller keeps no pointer to it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the box window-modal and returns at once instead of blocking as exec() would.
    box->open();
}

} // namespace CrystalSpots
