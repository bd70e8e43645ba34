#pragma once

#include "pellix_global.h"

#include "entrystate.h"
#include "scalesliderng.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QPixmap>
#include <QtWidgets/QLineEdit>

class QAction;
class QTimer;

// The behaviour shared by the newer numeric fields (LineEditNumberNG, LineEditPowerNG): a
// right-aligned, flat line edit that holds one double value inside a range, shows it with a
// fixed number of decimals and lets the user type, step with the arrow keys or drag a pop-up
// slider.
//
// Two values are kept apart: the current value (accepted; reported by valueChanged) and the edit
// value (follows typing, arrow keys and the pop-up slider; reported by valueChanging). The entry
// follows the rules of every editable field (EntryState): Return and leaving the field after a
// change (not for a pop-up menu or another window) take the value shown (for a change undone, the
// current value); an arrow step is taken at once and ends any refusal. Pressing the pop-up
// slider's handle ends an entry not yet committed (nothing is taken for it); while it is held the
// field shows its value and setValue waits, and its release at another value takes that value
// once, as a step, as the field shows it within the range and precision in force at the release
// (the handle then stands at it, and exactly that number is reported). A hold that ends without a change (released where it was pressed, the pop-up
// closed by a key, by leaving the field or by another window) takes nothing: the field and the
// handle show the value in force, a value set meanwhile included.
// Disabling the field takes nothing: the entry gives way to the current value.
// An entry that is no number of the range is refused (marked with the allowed range, the
// accepted value shown again, no valueChanged; told "Not taken" for a few seconds once the user
// leaves the field). An entry that is not accepted within the edit time-out is dropped (told when
// the range refuses it). setValue never emits and, while the user is at work in the field, is
// shown when the entry gives way; changeValue always reports. Showing the field again ends a
// mark or notice. The field looks for the application's main window through the application
// property "APPLICATIONWINDOWPTR" and hides its pop-up slider when that window moves or resizes.
//
// The concrete fields derive from this class and give it their own class name, which also
// prefixes its diagnostic output.
class PELLIX_EXPORT LineEditNumberNGBase : public QLineEdit
{
    Q_OBJECT

public:
    ~LineEditNumberNGBase() override;

    int valuePrecision() const { return m_valuePrecision; }
    double value() const { return m_curValue; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    int integerDigits() const { return m_integerDigits; }
    QString disabledContent() const { return m_disabledContent; }

    // The value as reported to the owner: rounded to the value precision (halves toward plus
    // infinity, in double precision), or plus infinity itself when infinity is allowed.
    double publicValue(double value) const;

    static constexpr int kDefaultEditTimeout = 3000;

    // The field's part in the drag of a handle that sets its value (EntryState::follow): the
    // press ends an entry not yet committed (nothing reported, setValue waits), a move shows the
    // handle's value as the edit value, a release at another value takes it as the current value
    // (as an arrow step is; the owner reports it), and a hold ended without a change shows the
    // value in force. None of them reports. The value taken is the number the field shows for the
    // handle's, within the range and at the precision in force at the release; the owner sets
    // its handle to value() and reports that.
    EntryState::HandleField handleField();
    EntryState* entryState() const { return m_entry; }

signals:
    void valueChanging(double value);
    void valueChanged(double value);

public slots:
    void setValuePrecision(int digits);
    void setValue(double value);
    void changeValue(double value);
    void setRange(double min, double max, bool ignoreValueChanges = false);
    void setIntegerDigits(int digits, bool allowShrink = false);
    void setDisabledContent(QString content);
    void setEditTimeout(int timeout);
    void enableEditTimeout(bool enable);
    void enableInfinity(bool enable);
    void popUpSliderEnable(bool enable, bool logarithmic);
    void popUpSliderHide();
    void setIndicatorIcon(QPixmap pixmap);

protected:
    explicit LineEditNumberNGBase(QWidget* parent);

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Internals, reachable by derived classes.
    void adjustSize();
    void adjustPopupSliderRange();
    void adjustPopupSliderPosition();
    void createIndicatorIcon();
    void createPopupSliderButton();
    bool validateValue(double* value) const;
    void showValue(QString text);
    QString valueToText(double value) const;
    bool setEditValue(double value);
    bool setCurValue(double value);
    void stepEditValue(int steps);
    double textToValue(QString text) const;
    // Accepts an entry: the shown text must be a number (or infinity, where allowed) inside
    // the range; otherwise the entry is refused with the field marked, and nothing reported.
    void acceptEditValue(QString text);
    bool isAcceptableEntry(const QString& text) const;

    ScaleSliderNG* popupSlider() const { return m_popupSlider.data(); }
    QAction* popupAction() const { return m_popupAction; }
    QAction* indicatorAction() const { return m_indicatorAction; }
    bool isEditing() const;
    double editValue() const { return m_editValue; }
    QString editText() const { return m_editText; }
    QString valueText() const { return m_valueText; }

private slots:
    void slotMainWindowMoved(QPoint oldGlobalPos, QPoint newGlobalPos);
    void slotMainWindowResized(QRect globalRect);
    void textEdited(QString newText);
    void editTimeout();
    void priPopupSliderVisibilityChange(bool checked);
    void priPopupSliderValueChanging(double value);
    void priPopupSliderValueChanged(double value);

private:
    QString messagePrefix() const;
    // Shows the accepted value, the edit value following it.
    void showValueInForce();
    // Shows the accepted value as the program's (a device's), unless the user is at work in the
    // field.
    void showRead();
    // The program disabled the field: the entry gives way to the value in force, nothing taken.
    void giveWayToLock();
    // The focus left the field for good.
    void leave();
    // A value the pop-up slider settled at: the current value, taken as an arrow step is.
    void takeHandleValue(double value);

    QTimer* m_editTimer = nullptr;
    EntryState* m_entry = nullptr;
    int m_editTimeout = kDefaultEditTimeout;
    bool m_editTimeoutEnabled = true;
    QAction* m_indicatorAction = nullptr;
    int m_valuePrecision = 2;
    double m_minimum = 100.0;
    double m_maximum = 2000.0;
    double m_curValue = 0.0;
    QString m_valueText;
    int m_integerDigits = 4;
    bool m_allowShrink = false;
    double m_editValue = 0.0;
    QString m_editText;
    QString m_disabledContent;
    bool m_infinityEnabled = false;
    QRect m_mainWindowGeometry;
    QPoint m_popupOffset;
    QPointer<ScaleSliderNG> m_popupSlider;
    bool m_popupSliderEnabled = false;
    QAction* m_popupAction = nullptr;
};
