/*
 * Declares a TalvexBaseView subclass whose state is widget pointers, a few remembered
 * repetition-rate values and two visibility flags. The device side drives it through the public
 * slots and hears back only through its signals. Widget types are only forward-declared. Indicator
 * is included for the Color enum in the lamp slots, and QList for the step lists passed by value.
 * The four stretcher parameters share one Row layout, held in an array indexed by Parameter.
 */
#pragma once

#include "indicator.h"
#include "talvexbaseview.h"

#include <QList>

class Button;
class ComboSlider;
class ComboSliderUnit;
class ContainerWidget;
class LineEditNumber;
class QCheckBox;
class QLabel;

// Control panel of the pulse-picker module with its pulse stretcher: the status column (status,
// stretcher lamps and actual values, system info), the "Control" page with the repetition-rate
// divider, the four stretcher parameters (slider, step and step buttons), "Set all" and the
// profile buttons, and the "View" page. Values arrive through slots; user actions leave through
// signals only.
class OmbralPPView : public TalvexBaseView
{
    Q_OBJECT

public:
    // The stretcher parameters, in the order of their rows.
    enum Parameter { D2, D3, D4, WL, ParameterCount };

    explicit OmbralPPView(QWidget* parent = nullptr);
    ~OmbralPPView() override;

signals:
    // Each user action has its own signal. The four per stretcher parameter follow the D2, D3, D4,
    // WL order of Parameter.
    void repRateChanged(double value);
    void repRateDividerChanged(double value);
    void stretcher_D2_ValueChanged(double value);
    void stretcher_D2_DeltaChanged(double value);
    void stretcher_D2_AddClicked();
    void stretcher_D2_SubClicked();
    void stretcher_D3_ValueChanged(double value);
    void stretcher_D3_DeltaChanged(double value);
    void stretcher_D3_AddClicked();
    void stretcher_D3_SubClicked();
    void stretcher_D4_ValueChanged(double value);
    void stretcher_D4_DeltaChanged(double value);
    void stretcher_D4_AddClicked();
    void stretcher_D4_SubClicked();
    void stretcher_WL_ValueChanged(double value);
    void stretcher_WL_DeltaChanged(double value);
    void stretcher_WL_AddClicked();
    void stretcher_WL_SubClicked();
    void setAllValuesClicked();
    void recallFactory1Clicked();
    void recallFactory2Clicked();
    void recallFactory3Clicked();
    void recallUser1Clicked();
    void recallUser2Clicked();
    void recallUser3Clicked();
    void saveUser1Clicked();
    void saveUser2Clicked();
    void saveUser3Clicked();
    // Declared for the extension; no control of this view sends it.
    void saveStartupClicked();
    void pulseStretcherResetClicked();
    void pulseStretcherInvalidProfileResetClicked();
    void systemInfoViewChanged(bool view);

public slots:
    void setAddress(int address);
    void disableReprateFeatures(bool disable);
    void disableReprateDividerFeatures(bool disable);
    void setRepRate(double value);
    void setRepRateDivider(double value);
    void setRepRateRange(double min, double max);
    void setRepRateDividerSteps(QList<double> list);
    void setRepRateSteps(QList<double> list);
    void setTPSR_D2_SetPointValue(double value);
    void setTPSR_D3_SetPointValue(double value);
    void setTPSR_D4_SetPointValue(double value);
    void setTPSR_WL_SetPointValue(double value);
    void setTPSR_D2_DeltaValue(double value);
    void setTPSR_D3_DeltaValue(double value);
    void setTPSR_D4_DeltaValue(double value);
    void setTPSR_WL_DeltaValue(double value);
    void setTPSR_D2_CurrentValue(double value);
    void setTPSR_D3_CurrentValue(double value);
    void setTPSR_D4_CurrentValue(double value);
    void setTPSR_WL_CurrentValue(double value);
    // blink defaults to false in every indicator slot, so a call with only a colour switches
    // blinking off.
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setPulseStretcherReadyIndicator(Indicator::Color color, bool blink = false);
    void setPulseStretcherLimitIndicator(Indicator::Color color, bool blink = false);
    void setPulseStretcherErrorIndicator(Indicator::Color color, bool blink = false);
    void setPulseStretcherText(QString text);
    void setPulseStretcherResetButtonVisible(bool visible);
    void setPulseStretcherInvalidProfileResetButtonVisible(bool visible);
    void setSerialNumber(QString text);
    void setPPFirmwareVersion(QString text);
    void setPSFirmwareVersion(QString text);
    void setSystemInfoView(bool view);

private slots:
    void newRepRateSliderValue(double value);
    void updateRepRateSlider(int scaleIndex);

private:
    // The widgets of one stretcher-parameter row. Every pointer starts null and is filled when
    // that row is built.
    struct Row
    {
        ContainerWidget* container = nullptr;
        ComboSlider* slider = nullptr;
        LineEditNumber* step = nullptr;
        Button* up = nullptr;
        Button* down = nullptr;
        QLabel* actualCaption = nullptr;
        QLabel* actual = nullptr;
    };

    QWidget* createControlPage();
    void createStatusColumn();
    QWidget* createViewPage();
    ContainerWidget* createRow(Parameter p, const QString& title);
    void updateRepRateBlock();
    // Static, so it works only on the lamp passed in and reads no member of the view.
    static void setLamp(Indicator* lamp, Indicator::Color color, bool blink);

    // Start values: both repetition-rate features count as shown, with a last rate of 0.16 and a
    // last divider of 1, until the slots report otherwise.
    ContainerWidget* m_repRateBlock = nullptr;
    ComboSlider* m_repRateSlider = nullptr;
    ComboSliderUnit* m_rateUnit = nullptr;
    ComboSliderUnit* m_dividerUnit = nullptr;
    bool m_rateShown = true;
    bool m_dividerShown = true;
    double m_lastRate = 0.16;
    double m_lastDivider = 1;

    // Indexed by Parameter; ParameterCount, the last enumerator, fixes the size at four rows.
    Row m_rows[ParameterCount];
    Button* m_setAll = nullptr;
    // The profile buttons are kept in one list rather than one member each, so they can be walked
    // together.
    QList<Button*> m_profileButtons;

    Indicator* m_statusIndicator = nullptr;
    QLabel* m_statusText = nullptr;
    Indicator* m_readyIndicator = nullptr;
    Indicator* m_errorIndicator = nullptr;
    Button* m_stretcherReset = nullptr;
    QLabel* m_stretcherText = nullptr;
    QWidget* m_invalidProfileBlock = nullptr;
    QWidget* m_systemInfoBlock = nullptr;
    QLabel* m_serialCaption = nullptr;
    QLabel* m_serial = nullptr;
    QLabel* m_ppFirmwareCaption = nullptr;
    QLabel* m_ppFirmware = nullptr;
    QLabel* m_psFirmwareCaption = nullptr;
    QLabel* m_psFirmware = nullptr;
    QCheckBox* m_systemInfoBox = nullptr;
};
