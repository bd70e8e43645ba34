#pragma once

#include <QLineEdit>

// A line edit that shows invalid input with a pale red background. In numeric mode it knows a
// range (bounds included) and re-checks its text on every change; in text mode it is the name
// field of the edit dialog and of every row of the fluorophore panel.
class FluorophoreLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit FluorophoreLineEdit(bool numeric, QWidget* parent = nullptr);

    // The text as a number (0 when it does not parse).
    double numericValue() const;
    double numericMin() const { return rangeMin; }
    double numericMax() const { return rangeMax; }
    // Whether the text parses as a number; colours the field by that result.
    bool isInputNumeric();
    // Whether the text parses and lies in the range; colours the field by that result.
    bool isInputValid();

public slots:
    void setInputValid(bool valid);
    // Stores the range; the current text is not re-checked.
    void setNumericRange(double min, double max);
    void priTextChanged(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool inRange(const QString& text, bool* numeric = nullptr) const;
    void afterInput(bool recolour);

    bool numeric;
    double rangeMin = 0.0;
    double rangeMax = 100.0;
};
