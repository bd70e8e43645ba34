#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QTabWidget;

// The central tab area of the main window: a fixed, persistent "Welcome" tab first, then the
// system widgets (the device control panel) that the device handler adds and removes.
class PELLIX_EXPORT CenterTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CenterTabWidget(QWidget* parent = nullptr);
    ~CenterTabWidget() override;

    QTabWidget* tabWidget() const { return m_tabs; }

public slots:
    void appendCenterWidget(QWidget* widget, QString widgetName, bool persistent, bool selectWidget);
    void removeCenterWidget(QWidget* widget);
    void removeAllCenterWidgets();
    void selectCenterWidget(QWidget* widget);
    void selectCenterWidget(QString widgetName);

private:
    struct Entry
    {
        QString name;
        bool persistent = false;
        QPointer<QWidget> widget;
    };

    // A widget deleted elsewhere takes its tab with it; its entry goes too.
    void dropDeletedEntries(QObject* destroyed);

    QTabWidget* m_tabs = nullptr;
    QList<Entry> m_entries; // entry i describes tab i
};
