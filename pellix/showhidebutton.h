#pragma once

#include "pellix_global.h"

#include <QtCore/QVector>
#include <QtCore/QPointF>
#include <QtWidgets/QPushButton>

// Square button painting a triangle: apex up while shown, apex down while hidden.
class PELLIX_EXPORT ShowHideButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ShowHideButton(QWidget* parent = nullptr);
    ~ShowHideButton() override;

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool showState() const { return m_shown; }
    // The triangle's corners for the current width and state.
    QVector<QPointF> triangle() const;

public slots:
    void setShowState(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_shown = true;
};
