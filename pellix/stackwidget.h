#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QVBoxLayout;

// A stack of widgets of which one at a time is shown once a current index has been set.
class PELLIX_EXPORT stackWidget : public QWidget
{
    Q_OBJECT

public:
    explicit stackWidget(QWidget* parent = nullptr);
    ~stackWidget() override;

    int count() const;
    int currentIndex() const;
    QWidget* currentWidget() const;
    QWidget* widgetAt(int index);
    int indexOf(QWidget* widget) const;

    int addWidget(QWidget* widget);
    int insertWidget(int index, QWidget* widget);
    void removeWidget(QWidget* widget);
    void removeWidgetAt(int index);

signals:
    void currentChanged(int index);
    void widgetRemoved(int index);

public slots:
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget* widget);

private:
    QVBoxLayout* m_layout = nullptr;
    QList<QPointer<QWidget>> m_widgets;
    int m_currentIndex = -1;
};
