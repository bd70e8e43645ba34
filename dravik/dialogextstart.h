#pragma once

#include "dravik_global.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// The small modal window that shows how far the start-up of devices and extensions has got.
// Every change repaints at once, because the GUI thread is busy while it is shown.
class DRAVIK_EXPORT DialogExtStart : public QDialog
{
    Q_OBJECT

public:
    explicit DialogExtStart(QWidget* parent = nullptr);

    void setStatusText(const QString& text);
    void setProgressMaximum(int n);
    void setProgressValue(int value);

    QString statusText() const;
    int progressMaximum() const;
    int progressValue() const;

private:
    QLabel* statusLabel = nullptr;
    QProgressBar* progressBar = nullptr;
};
