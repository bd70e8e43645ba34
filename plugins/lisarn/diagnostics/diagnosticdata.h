#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class DiagnosticStatusIndicator;

// One row of the self-test table: one sub-test as the module reports it.
class DiagnosticData : public QObject
{
    Q_OBJECT

public:
    explicit DiagnosticData(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QString description;     // the sub-test's name as the module sends it
    int resultCode = -1;
    int statusCode = 0;      // after the display remapping
    QString resultText;
    QString statusText;
    QPointer<DiagnosticStatusIndicator> indicator;
};
