#pragma once

#include "pellix_global.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

// A transparent layer over its parent that veils it and shows a message in a rounded box while
// the parent is disabled ("Unavailable") or while an overlay message is set.
class PELLIX_EXPORT GUIOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit GUIOverlay(QWidget* parent = nullptr);

    QString disabledMessage() const { return m_disabledMessage; }
    QString overlayMessage() const { return m_overlayMessage; }

public slots:
    void setDisabledMessage(QString message);
    void setOverlayMessage(QString message);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followParent();

    QString m_disabledMessage;
    QString m_overlayMessage;
};
