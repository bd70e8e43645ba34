#pragma once

#include <QObject>

class Button;
class ComboSlider;
class ComboSliderScale;
class ComboSliderUnit;
class LineEditNumber;
class QWidget;
class QString;

// One control row of a pulse-stretcher coefficient or of the wavelength offset: the set-point
// slider, the "Step" field and the up and down arrows in a dark container. The row is on
// screen only while it is available (supported or chosen) and shown (asked for by the user).
class TPSRDispersionControls : public QObject
{
    Q_OBJECT

public:
    TPSRDispersionControls();

    // Builds the row's widgets: a slider titled title from -100 to 100 with one decimal, the
    // "Step" field (0.1; Return saves, arrow keys nudge) and the two arrows, in a dark container.
    void build(QWidget* parent, const QString& title);
    // The row's controls to the receiver's signals (SIGNAL() texts): the slider's value, the
    // step, the up and the down arrow.
    void connectTo(QObject* receiver, const char* valueChanged, const char* deltaChanged, const char* addClicked,
                   const char* subClicked);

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
