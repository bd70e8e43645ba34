#pragma once

#include "pellix_global.h"

#include "qwidgetng.h"

class ScrollAreaNG;

// Base of the items of a ScrollAreaNG. The list tells each item whether it is the current and
// the checked item and at which index it stands; a subclass asks to become current or checked
// by emitting the two request signals.
class PELLIX_EXPORT ScrollAreaNGItem : public QWidgetNG
{
    Q_OBJECT

public:
    explicit ScrollAreaNGItem(QWidget* parent = nullptr);
    ~ScrollAreaNGItem() override;

    bool isSelected() const { return m_selected; }
    bool isChecked() const { return m_checked; }
    int index() const { return m_index; }

signals:
    void selectionChanged(bool selected);
    void checkedChanged(bool checked);
    void indexChanged(int index);
    void contentScrolled();
    void listItemSetCurrent(ScrollAreaNGItem* item, bool forced = false);
    void listItemSetChecked(ScrollAreaNGItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Sets the checked flag as the list does: a change repaints the item and emits
    // checkedChanged; the same value does nothing.
    void setCheckedFlag(bool checked);

private:
    friend class ScrollAreaNG;

    bool m_selected = false;
    bool m_checked = false;
    int m_index = -1;
};
