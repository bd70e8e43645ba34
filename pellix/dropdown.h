#pragma once

#include "pellix_global.h"

#include "iconlabel.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class QFrame;

// The pop-up list of ComboBox and Selector: a frameless, translucent window with one row per
// item. A click on a visible row reports its index and closes the list.
class PELLIX_EXPORT DropDown : public QWidget
{
    Q_OBJECT

public:
    explicit DropDown(QWidget* parent = nullptr);
    ~DropDown() override;

    void addItem(const QString& text);
    void addItem(const QString& text, const QString& icon);
    QString itemText(int index) const;
    int count() const;
    void setItemText(int index, const QString& text);
    void setIcon(int index, const QString& icon);
    bool hasItemVisibility(int index);
    bool isItemVisible(int index);
    void setItemVisibility(int index, bool visible);
    void showIcons(IconLabel::IconDisplay display);
    void refresh();

    QFrame* frame() const { return m_frame; }
    // The row widget of an item, null outside the items.
    IconLabel* item(int index) const;

signals:
    void itemSelected(int index);

public slots:
    void clear();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool validIndex(int index) const { return index >= 0 && index < m_items.size(); }
    IconLabel* newRow(const QString& text);

    QFrame* m_frame = nullptr;
    QList<IconLabel*> m_items;
    IconLabel::IconDisplay m_display = IconLabel::NoIcon;
};
