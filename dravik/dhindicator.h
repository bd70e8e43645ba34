#pragma once

#include "dravik_global.h"

#include <QMetaType>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QTimer>
#include <QWidget>

class DHDataItem;
class QPainter;
class QPaintEvent;

// A coloured lamp (circle or triangle) that can blink. A plug-in's extension owns it in its own
// view and binds it to one cell of its device's row; the device-tree views then draw the same
// lamp into that cell (role Qt::UserRole + 5 carries a guarded pointer to it). Every change of
// its look, and every blink step, names the bound cell so that the cell is repainted.
// GUI thread only.
class DRAVIK_EXPORT DHIndicator : public QWidget
{
    Q_OBJECT

public:
    // A 32-bit ARGB colour; any other value is drawn in the colour it encodes.
    enum Color : quint32 {
        Grey = 0xFF555555,
        Green = 0xFF95D400,
        Red = 0xFFFF0000,
        Orange = 0xFFF58B2E
    };
    // Any other non-zero value is drawn as TriangleDown.
    enum Form : int {
        Circle = 0,
        TriangleUp = 1,
        TriangleDown = 2
    };

    // The role under which a cell offers its indicator.
    static constexpr int IndicatorRole = Qt::UserRole + 5;

    explicit DHIndicator(QWidget* parent = nullptr);
    ~DHIndicator() override;

    void setSize(int size);
    void setSize(int width, int height);
    void setColor(DHIndicator::Color color);
    void setForm(DHIndicator::Form form);
    // Blinking starts in the blink phase; a repeated call restarts the period.
    void setBlink(bool on, int intervalMs, DHIndicator::Color blinkColor);

    // Binds the lamp to the cell of item in the column showing columnId; null unbinds.
    void delegateSetup(DHDataItem* item, int columnId);
    // Draws the lamp into rect; a valid size draws into a box of that size centred in rect.
    void delegatePainter(QPainter* painter, QRectF rect, QSize size) const;
    QSize delegateSizeHint() const;

    DHIndicator::Color indicatorColor() const { return color; }
    DHIndicator::Form indicatorForm() const { return form; }
    bool isBlinking() const { return blinkOn; }
    bool isBound() const;
    // The colour the lamp shows right now.
    QColor shownColor() const;

public slots:
    void toggleBlink();

signals:
    void sigExtColumnDataChanged(DHDataItem* item, int columnId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed();

    Color color = Grey;
    Color blinkColor = Grey;
    Form form = Circle;
    bool blinkOn = false;
    bool blinkPhase = false;
    QTimer blinkTimer;
    QPointer<DHDataItem> boundItem;
    int boundColumnId = 0;
};

Q_DECLARE_METATYPE(DHIndicator::Color)
Q_DECLARE_METATYPE(DHIndicator::Form)
