#pragma once

#include "pellix_global.h"

#include <QtWidgets/QWidget>

class QLabel;
class ShowHideButton;

// Column header bar: a title and a triangle button that toggles a shown/hidden state. A
// right click is reported for the owner to show its menu.
class PELLIX_EXPORT ColHeader : public QWidget
{
    Q_OBJECT

public:
    explicit ColHeader(QWidget* parent = nullptr);
    ~ColHeader() override;

    void setText(QString text);
    QString text();
    void setTextStyleSheet(QString styleSheet);
    QString textStyleSheet();
    bool showState() const { return m_shown; }
    ShowHideButton* button() const { return m_button; }

signals:
    void sigShowStateChanged(bool shown);
    void sigCustomContextMenuRequested(QWidget* widget, const QPoint& pos);

public slots:
    void setShowState(bool shown);
    void showHideClicked();
    void onCustomContextMenuRequested(const QPoint& pos);

private:
    QLabel* m_title = nullptr;
    bool m_shown = true;
    ShowHideButton* m_button = nullptr;
};
