#pragma once

#include "pellix_global.h"

#include <QtCore/QVariant>
#include <QtWidgets/QScrollArea>

class QLayout;

// A borderless vertical scroll area with a white inner widget. With the fixed-width flag it
// never scrolls sideways: its minimum width follows its content's.
class PELLIX_EXPORT ScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScrollArea(bool fixedWidth, QWidget* parent = nullptr);

    // Installs the layout on the inner widget, not on the scroll area.
    void setLayout(QLayout* layout);
    bool setWidgetProperty(const char* name, const QVariant& value);

    QWidget* innerWidget() const { return m_inner; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_fixedWidth;
    QWidget* m_inner = nullptr;
    bool m_fitPending = false; // a fit of the content to its minimum size is queued
};
