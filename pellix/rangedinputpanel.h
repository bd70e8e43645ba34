#pragma once

#include "pellix_global.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

// Common ground of the range panels: a "Start" and a "Stop" row, each of a label, a numeric
// input and a unit label, in a column that the concrete panel completes with its slider. It
// draws the style's background and switches the panel and its inputs between the dark and the
// light look.
class PELLIX_EXPORT RangedInputPanel : public QWidget
{
    Q_OBJECT

public:
    ~RangedInputPanel() override;

    void setStartText(QString text);
    void setStopText(QString text);
    void setUnitText(QString text);
    // Dark: a light-grey panel with white inputs; otherwise a white panel with dark inputs.
    void setDarkBackground(bool dark);

protected:
    explicit RangedInputPanel(QWidget* parent);

    // Called once by the concrete panel's constructor: styles the two inputs and builds both rows
    // around them, indented by sideMargin. The texts come translated in the concrete panel's
    // context. Returns the column, for the slider below the rows.
    QVBoxLayout* addInputRows(int sideMargin, QWidget* startInput, QWidget* stopInput, const QString& startText,
                              const QString& stopText, const QString& unitText);

    void paintEvent(QPaintEvent* event) override;

    // The unit given to setUnitText (empty before), for the inputs' range texts.
    QString unitText() const { return m_unitText; }

private:
    QLabel* m_startLabel = nullptr;
    QWidget* m_startInput = nullptr;
    QLabel* m_startUnitLabel = nullptr;
    QLabel* m_stopLabel = nullptr;
    QWidget* m_stopInput = nullptr;
    QLabel* m_stopUnitLabel = nullptr;
    QString m_unitText;
};
