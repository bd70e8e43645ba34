#pragma once

#include "pellix_global.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class GUIOverlay;

// A plain container that reports being shown and hidden and carries an overlay that veils it
// while it is disabled or while an overlay message is set.
class PELLIX_EXPORT GUIWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GUIWidget(QWidget* parent = nullptr);

    GUIOverlay* overlay() const { return m_overlay; }

signals:
    void visibilityStateChanged(bool visible);

public slots:
    void setDisabledMessage(QString message);
    void setOverlayMessage(QString message);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    GUIOverlay* m_overlay = nullptr;
};
