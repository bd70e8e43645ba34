#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStyle>

// Layout that places its items left to right and wraps onto a new line when the next item
// does not fit; every item keeps its size hint. Negative spacings mean smart spacing.
class PELLIX_EXPORT FlowLayout : public QLayout
{
    Q_OBJECT

public:
    FlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    void insertItem(int index, QLayoutItem* item);
    // Exchanges the places of two held widgets.
    void swap(QWidget* a, QWidget* b);
    int horizontalSpacing() const;
    int verticalSpacing() const;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QLayoutItem* takeAt(int index) override;

private:
    int doLayout(const QRect& rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric pm) const;
    int indexOfWidget(QWidget* widget) const;

    QList<QLayoutItem*> m_items;
    int m_hSpace;
    int m_vSpace;
};
