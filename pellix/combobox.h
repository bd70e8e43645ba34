#pragma once

#include "pellix_global.h"

#include "iconlabel.h"

#include <QtCore/QVariant>
#include <QtWidgets/QLabel>

class DropDown;

// A light-weight choice widget: a label showing the current item's text that opens a pop-up
// list below itself on a left click. Only the user's choice emits; setters never do.
class PELLIX_EXPORT ComboBox : public QLabel
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent = nullptr);
    ~ComboBox() override;

    int addItem(const QString& text);
    int addItem(const QString& text, const QString& icon);
    void addItems(const QStringList& texts);

    int currentIndex() const;
    void setCurrentIndex(int index);
    QString currentText() const;
    QString itemText(int index) const;
    void setItemText(int index, const QString& text);
    void setItemVisibility(int index, bool visible);
    bool hasItemVisibility(int index);
    bool isItemVisible(int index);
    int count() const;

    // Sets the property on the pop-up list first, then on the box itself, so the list can be
    // styled by the box's type. Hides QObject::setProperty: call it through a ComboBox pointer.
    bool setProperty(const char* name, const QVariant& value);

    void setSingleMode(bool on);
    bool singleMode() const { return m_singleMode; }
    void showIcons(IconLabel::IconDisplay display);

    DropDown* dropDown() const { return m_list; }

signals:
    void currentIndexChanged(int index);
    void activated(int index);

public slots:
    void clear();
    void checkCurrentIndex(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setDropDownPosition();

    DropDown* m_list = nullptr;
    int m_currentIndex = -1;
    bool m_singleMode = false;
};
