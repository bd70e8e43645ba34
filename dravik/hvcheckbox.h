#pragma once

#include "dravik_global.h"

#include <QHeaderView>
#include <QRect>
#include <QString>

// A header view that draws a check box with a text in one section and toggles it on a mouse
// press inside the box. Only that press emits toggled(); setChecked never does.
class DRAVIK_EXPORT HVCheckBox : public QHeaderView
{
    Q_OBJECT

public:
    HVCheckBox(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~HVCheckBox() override;

    bool isChecked() const { return checked; }
    int checkBoxColumn() const { return columnPosition; }
    QRect checkBoxGeometry() const { return checkBoxRect; }
    QString text() const { return checkBoxText; }

signals:
    void toggled(bool checked);

public slots:
    void setChecked(bool checked);
    void setColumnPosition(int colpos);
    void setText(QString text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int columnPosition = 0;
    bool checked = false;
    mutable QRect checkBoxRect;
    QString checkBoxText;
};
