#pragma once

#include "pellix_global.h"

#include "lineedit.h"

#include <QtCore/QTimer>

// Number text with the given count of significant digits: 1234.5 with 3 gives "1230",
// 0.012345 with 3 gives "0.0123"; fewer than one digit gives "0".
PELLIX_EXPORT QString numberWithSignificantDigits(double value, int digits);
// Number text with at most the given decimals and no trailing zeros: 1.0 with 6 gives "1",
// 0.0025 with 3 gives "0.003".
PELLIX_EXPORT QString numberWithoutTrailingZeros(double value, int decimals);
// One unit of the digits-th significant digit of a shown number: "12.3" with 3 gives 0.1.
PELLIX_EXPORT double significantNudgeStep(const QString& text, int digits);
// The number a field that shows this many decimals takes for a value (a handle's): brought into
// the range (its ends in either order), rounded to the decimals as the field shows it and read
// back from that text, so that what the field shows, where its handle stands and what it sends are
// one number. Where the rounding would leave the range (an end that is no number of the
// decimals), the nearest number of the decimals inside it; the end itself when there is none.
// Negative decimals round to whole tens, hundreds and so on. Not a number gives the lower end.
PELLIX_EXPORT double shownNumberInRange(double value, double minimum, double maximum, int decimals);

// LineEdit for numbers: keeps number characters only, reports the number on every change and
// on commit, nudges with a step, and holds back texts set by the program for 250 ms after a
// nudge so the field does not jump back under the user's fingers. With an entry check, a nudge
// commits the nudged number as Return does; an entry the check refuses is committed (and so
// refused) instead of nudged.
class PELLIX_EXPORT LineEditNumber : public LineEdit
{
    Q_OBJECT

public:
    explicit LineEditNumber(QWidget* parent = nullptr);
    ~LineEditNumber() override;

    double number() const;
    void allowNudge(double step);
    double nudgeStep() const { return m_nudgeStep; }

    // '+', '-', '.', digits, 'X' and 'x' pass; ',' becomes '.'; anything else becomes a blank.
    static QChar processCharacter(QChar c);

signals:
    void numberChanged(double value);
    void numberSaved(double value);
    void arrowPressed(int direction);

public slots:
    void setNumber(double value, int precision, bool significantDigitsEnabled = false);
    // Filters and shows a text, or holds it back while a nudge is recent. Hides LineEdit::setText.
    void setText(QString text);
    void emitNumberChanged(QString string);
    void emitNumberSaved();
    void nudge(int direction);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void updateFeedbackValue();

private:
    double m_nudgeStep = 0.0;
    QTimer m_nudgeTimer;
    QTimer m_feedbackTimer;
    QString m_pendingText;
};
