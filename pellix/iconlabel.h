#pragma once

#include "pellix_global.h"

#include <QtWidgets/QLabel>

// One row of a pop-up list: a text and an optional icon.
class PELLIX_EXPORT IconLabel : public QLabel
{
    Q_OBJECT

public:
    enum IconDisplay
    {
        NoIcon = 0,
        IconLeft = 1,
        IconRight = 2
    };
    Q_ENUM(IconDisplay)

    explicit IconLabel(QWidget* parent = nullptr);
    explicit IconLabel(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setIcon(const QString& path);
    void setIconDisplay(IconLabel::IconDisplay display);
    IconLabel::IconDisplay iconDisplay() const { return m_display; }
    void refresh();

    // The visibility last given to the row through its list.
    bool visibility() const { return m_visibility; }
    void setVisibility(bool visible) { m_visibility = visible; }

    QSize sizeHint() const override;

private:
    bool m_visibility = true;
    QLabel* m_textLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    IconDisplay m_display = NoIcon;
};
