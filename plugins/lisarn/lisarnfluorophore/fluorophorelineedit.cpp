#include "fluorophorelineedit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLocale>

namespace {
const char* const kInvalidStyle = "background-color: rgb(255, 191, 191);";
}

FluorophoreLineEdit::FluorophoreLineEdit(bool numeric, QWidget* parent)
    : QLineEdit(parent)
    , numeric(numeric)
{
    setLocale(QLocale(QLocale::C, QLocale::AnyCountry));
    connect(this, &QLineEdit::textChanged, this, &FluorophoreLineEdit::priTextChanged);
}

double FluorophoreLineEdit::numericValue() const
{
    return text().toDouble();
}

bool FluorophoreLineEdit::inRange(const QString& value, bool* isNumber) const
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (isNumber)
        *isNumber = ok;
    return ok && number >= rangeMin && number <= rangeMax;
}

bool FluorophoreLineEdit::isInputNumeric()
{
    bool ok = false;
    text().toDouble(&ok);
    setInputValid(ok);
    return ok;
}

bool FluorophoreLineEdit::isInputValid()
{
    const bool valid = inRange(text());
    setInputValid(valid);
    return valid;
}

void FluorophoreLineEdit::setInputValid(bool valid)
{
    setStyleSheet(valid ? QString() : QString::fromLatin1(kInvalidStyle));
}

void FluorophoreLineEdit::setNumericRange(double min, double max)
{
    rangeMin = min;
    rangeMax = max;
}

void FluorophoreLineEdit::priTextChanged(const QString& value)
{
    if (numeric)
        setInputValid(inRange(value));
}

void FluorophoreLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    afterInput(true);
}

void FluorophoreLineEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    // Return and Enter finish the editing, and whoever handles that colours a text field (the
    // panel's lookup marks an unknown name red); clearing it here would hide that result.
    const bool finishing = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    afterInput(numeric || !finishing);
}

// An empty field with a completer lists every entry; while typing, a numeric field shows red
// only for text that does not parse, and a text field shows as valid.
void FluorophoreLineEdit::afterInput(bool recolour)
{
    QCompleter* fieldCompleter = completer();
    if (fieldCompleter && text().isEmpty() && !(fieldCompleter->popup() && fieldCompleter->popup()->isVisible())) {
        fieldCompleter->setCompletionPrefix(QString());
        fieldCompleter->complete(QRect());
    }
    if (!recolour)
        return;
    if (numeric)
        isInputNumeric();
    else
        setInputValid(true);
}
