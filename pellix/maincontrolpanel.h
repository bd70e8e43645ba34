#pragma once

#include "pellix_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QFrame;
class QGridLayout;
class QSplitter;

// The device control panel: a vertical splitter with the main control (the current device's
// view) in the upper pane and an optional child control in the lower pane.
class PELLIX_EXPORT MainControlPanel : public QWidget
{
    Q_OBJECT

public:
    explicit MainControlPanel(QWidget* parent = nullptr);
    ~MainControlPanel() override;

    QSplitter* splitter() const { return m_splitter; }
    QFrame* upperFrame() const { return m_upperFrame; }
    QFrame* lowerFrame() const { return m_lowerFrame; }

signals:
    void splitterStateChanged(QByteArray state);

public slots:
    void showChildControl(QWidget* widget, bool showState);
    void showMainControl(QWidget* widget, bool showState);
    void setSplitterState(QByteArray state);

private slots:
    void onSplitterMoved(int pos, int index);

private:
    static void showInPane(QWidget* widget, bool showState, QFrame* frame, QGridLayout* grid,
                           QList<QPointer<QWidget>>& registered);

    QSplitter* m_splitter = nullptr;
    QFrame* m_upperFrame = nullptr;
    QFrame* m_lowerFrame = nullptr;
    QGridLayout* m_upperGrid = nullptr;
    QGridLayout* m_lowerGrid = nullptr;
    QList<QPointer<QWidget>> m_mainWidgets;
    QList<QPointer<QWidget>> m_childWidgets;
};
