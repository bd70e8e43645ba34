#pragma once

#include "indicator.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class Button;
class ContainerWidget;
class QGridLayout;
class QLabel;
class QWidget;

// The status column of the lasers with a pulse stretcher (the VU-50 and the RI-20 Alpha): the
// interlock and status rows with their RESET buttons and the status line; the pulse stretcher's
// block (Ready and Error lamps, RESET, its message, and the two prompts "Invalid profile
// applied" and "Setpoint unreachable", each with an OK button); "System info" (serial number,
// firmware version); and the measurements, a row each, the block hidden while no row is shown.
// The widgets carry object names that tests and views find: "interlockIndicator",
// "interlockResetButton", "statusIndicator", "statusResetButton", "statusTextLabel",
// "pulseStretcherPanel", "pulseStretcherReadyIndicator", "pulseStretcherErrorIndicator",
// "pulseStretcherResetButton", "pulseStretcherTextLabel", "invalidProfileBox",
// "invalidProfileOkButton", "setpointUnreachableBox", "setpointUnreachableOkButton",
// "systemInfoWidget", "serialNumberLabel", "firmwareVersionLabel", "measurementsWidget", and
// the names each measurement row is given.
class StretcherLaserStatus : public QObject
{
    Q_OBJECT

public:
    // The measurement rows both lasers list, in this order.
    enum MeasurementRow { Booster1PumpCurrent, Booster2PumpCurrent, AmplifierOutputPower, SystemOutputPower,
                          PeakOutputPower, Pump1Temperature, Pump2Temperature, ModulatorTemperature, CageHumidity,
                          HousingHumidity, MeasurementRowCount };

    // A measurement row: its caption, the unit after the value, the row's object name, the value
    // label's (empty: none) and whether the row is shown at first.
    struct Measurement
    {
        QString caption;
        QString unit;
        QString rowName;
        QString valueName;
        bool shown;
    };

    // The ten rows with these captions, in MeasurementRow order, unnamed: currents in A, powers
    // in W (the peak power in peakUnit), temperatures in °C, humidities in %; the four rows
    // without a reading on these lasers (amplifier output power, modulator temperature, cage and
    // housing humidity) hidden.
    static QList<Measurement> standardRows(const QStringList& captions, const QString& peakUnit);

    explicit StretcherLaserStatus(const QList<Measurement>& measurements, QObject* parent = nullptr);

    // Lays the column into the (empty) status area: the status rows, system info, the given
    // widgets, the measurements and a stretch.
    void install(QWidget* statusArea, const QList<QWidget*>& afterSystemInfo = {});

    // A "panel-text" caption and value row added to "System info".
    void addSystemInfoRow(QLabel* caption, QLabel* value);
    // The stretcher block's grid, for rows below the prompts (from row 7).
    QGridLayout* stretcherGrid() const { return m_stretcherGrid; }

    static void showLamp(Indicator* lamp, Indicator::Color color, bool blink);
    void setStretcherText(const QString& text);
    void setInvalidProfileShown(bool shown);
    void setSetpointUnreachableShown(bool shown);
    // Either prompt is on screen.
    bool promptShown() const;

    // The value with one decimal, a space and the row's unit.
    void setMeasurement(int row, double value);
    void setMeasurementShown(int row, bool shown);
    // Shows the measurements block while any row is shown (after rows were shown or hidden
    // directly).
    void updateMeasurementsVisibility();
    QWidget* measurementRow(int row) const { return m_rows.value(row).row; }
    QLabel* measurementCaption(int row) const { return m_rows.value(row).caption; }
    QLabel* measurementValue(int row) const { return m_rows.value(row).value; }

    Indicator* interlockIndicator = nullptr;
    Button* interlockResetButton = nullptr;
    Indicator* statusIndicator = nullptr;
    Button* statusResetButton = nullptr;
    QLabel* statusText = nullptr;
    ContainerWidget* stretcherPanel = nullptr;
    Indicator* stretcherReadyIndicator = nullptr;
    Indicator* stretcherErrorIndicator = nullptr;
    Button* stretcherResetButton = nullptr;
    QLabel* stretcherText = nullptr;
    QWidget* invalidProfileBox = nullptr;
    QWidget* setpointUnreachableBox = nullptr;
    QWidget* systemInfo = nullptr;
    QLabel* serialNumber = nullptr;
    QLabel* firmwareVersion = nullptr;
    QWidget* measurements = nullptr;

signals:
    void interlockResetClicked();
    void statusResetClicked();
    void stretcherResetClicked();
    void invalidProfileOkClicked();
    void setpointUnreachableOkClicked();

private:
    struct Row
    {
        QWidget* row = nullptr;
        QLabel* caption = nullptr;
        QLabel* value = nullptr;
        QString unit;
    };

    void createStatusRows();
    void createStretcherPanel();
    void createMeasurements(const QList<Measurement>& rows);

    QGridLayout* m_statusGrid = nullptr;
    QGridLayout* m_stretcherGrid = nullptr;
    QVector<Row> m_rows;
};
