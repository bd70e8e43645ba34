#pragma once

#include "pellix_global.h"

#include <QtWidgets/QLabel>

class DropDown;

// A title label that opens a pop-up list below itself; the chosen row is reported by index and
// the title stays. Its first item stands for the title itself and is kept out of the list.
class PELLIX_EXPORT Selector : public QLabel
{
    Q_OBJECT

public:
    explicit Selector(const QString& text, QWidget* parent = nullptr);
    ~Selector() override;

    void addItem(const QString& text);
    void setItemVisibility(int index, bool visible);
    bool hasItemVisibility(int index);
    int itemCount();

    DropDown* dropDown() const { return m_list; }

signals:
    void itemSelected(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    DropDown* m_list = nullptr;
};
