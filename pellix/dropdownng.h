#pragma once

#include "pellix_global.h"

#include <QtCore/QMap>
#include <QtCore/QVariant>
#include <QtGui/QIcon>
#include <QtWidgets/QComboBox>

// Combo box with its own table of items (text, icon, user data, visibility) from which the
// shown list is rebuilt; only visible items are listed. The box's signals are re-emitted under
// names of their own, and a chosen item is shown whenever the widget is disabled.
// Several functions hide non-virtual QComboBox functions: call them through a DropDownNG
// pointer.
class PELLIX_EXPORT DropDownNG : public QComboBox
{
    Q_OBJECT

public:
    explicit DropDownNG(QWidget* parent = nullptr);
    ~DropDownNG() override;

    void addItem(const QString& text, const QVariant& userData = QVariant());
    void addItem(const QIcon& icon, const QString& text, const QVariant& userData = QVariant());
    void addItems(const QStringList& texts);
    void insertItem(int index, const QString& text, const QVariant& userData = QVariant());
    void insertItem(int index, const QIcon& icon, const QString& text,
                    const QVariant& userData = QVariant());
    void insertItems(int index, const QStringList& texts);
    void removeItem(int index);

    void setItemVisibility(int index, const bool& visible);
    void setItemIcon(int index, const QIcon& icon);
    void setItemText(int index, const QString& text);
    void setItemUserData(int index, const QVariant& userData);
    bool itemVisibility(int index);
    QIcon itemIcon(int index);
    QString itemText(int index);
    QVariant itemUserData(int index);

    int count() const;
    int currentIndex() const;
    QString currentText() const;
    QVariant currentData(int role = Qt::UserRole) const;
    int disabledIndex() const { return m_disabledIndex; }

    void adjustSize();
    void refreshCombo();

signals:
    void sigActivated(const QString& text);
    void sigActivated(int index);
    void sigCurrentIndexChanged(int index);
    void sigCurrentTextChanged(const QString& text);
    void sigEditTextChanged(const QString& text);
    void sigHighlighted(const QString& text);
    void sigHighlighted(int index);

public slots:
    void clear();
    void clearEditText();
    void setCurrentIndex(int index);
    void setCurrentText(const QString& text);
    void setEditText(const QString& text);
    void setDisabledIndex(int index);

    void slotActivated(const QString& text);
    void slotActivated(int row);
    void slotCurrentIndexChanged(int index);
    void slotCurrentTextChanged(const QString& text);
    void slotEditTextChanged(const QString& text);
    void slotHighlighted(const QString& text);
    void slotHighlighted(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Item
    {
        bool visible = true;
        QIcon icon;
        QString text;
        QVariant userData;
    };

    bool validIndex(int index) const { return m_items.contains(index); }

    QMap<int, Item> m_items;
    QMap<int, int> m_rows; // item index -> row of the shown list
    int m_lastIndex = 0;
    int m_disabledIndex = 0;
};
