#pragma once

#include <QObject>
#include <QString>

class ControlComponentCaptionsAndValues;
class QLabel;
class QWidget;

// One row of a caption-and-value grid. The caption is translated; a row with an empty caption
// lets its value widget span both columns.
class ControlComponentCaptionAndX : public QObject
{
    Q_OBJECT

public:
    ControlComponentCaptionAndX(ControlComponentCaptionsAndValues* grid, const char* caption);
    ~ControlComponentCaptionAndX() override;

    QLabel* captionLabel() const { return m_captionLabel; }

public slots:
    // Shows or hides the caption (only when it has a text).
    virtual void setVisible(bool visible);

protected:
    // Places the row in the grid's next free row.
    void addRow(const QString& style, QWidget* value);

    QLabel* m_captionLabel;
    ControlComponentCaptionsAndValues* m_grid;
};
