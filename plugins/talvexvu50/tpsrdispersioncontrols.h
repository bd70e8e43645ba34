#pragma once

#include <QObject>

class Button;
class ComboSlider;
class ComboSliderScale;
class ComboSliderUnit;
class LineEditNumber;
class QWidget;

// One control row of a pulse-stretcher coefficient or of the wavelength offset: the set-point
// slider, the "Step" field and the up and down arrows in a dark container. The row is on
// screen only while it is available (supported or chosen) and shown (asked for by the user).
class TPSRDispersionControls : public QObject
{
    Q_OBJECT

public:
    TPSRDispersionControls();

    void setAvailable(bool available);
    void setAvailableIfChanged(bool available);
    void setShown(bool shown);
    void setShownIfChanged(bool shown);
    void setEnabled(bool enabled);

    bool isAvailable() const { return available; }
    bool isShown() const { return shown; }

    QWidget* container = nullptr;
    ComboSlider* slider = nullptr;
    ComboSliderScale* scale = nullptr;
    ComboSliderUnit* unit = nullptr;
    LineEditNumber* stepEdit = nullptr;
    Button* downButton = nullptr;
    Button* upButton = nullptr;

public slots:
    void slotShowHideClicked(bool checked);

private:
    void applyVisibility();

    bool available = true;
    bool shown = true;
};
