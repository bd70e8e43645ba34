/*
 * Implements a push button driven by presets: both constructors run setup(), which gives the
 * button the Normal size, a red colour and an orange checked colour through style-sheet
 * properties. setup() also reroutes QAbstractButton's clicked into a clicked signal that carries
 * the button text as well. Marking the button as the emission button binds Ctrl+Shift+E, adds that
 * shortcut to the tool tip and makes the button ignore the Space key.
 */
#include "button.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QToolTip>
#include <QVariant>

namespace {

// One row of the size table: the fixed width and height in pixels and the value written to the
// "button-size" property.
struct SizePreset
{
    int width;
    int height;
    const char* property;
};

// Indexed by Button::Size.
const SizePreset kSizePresets[] = {
    {95, 55, "normal"}, {95, 55, "fat"},   {55, 35, "small"}, {65, 30, "small"},
    {30, 30, "fat"},    {40, 40, "fat"},   {32, 32, "fat"},   {65, 40, "fat"},
    {46, 38, "fat"},    {29, 24, "fat"},   {85, 35, "longsmall"},
};

const char* colorText(Button::Color color)
{
    switch (color) {
    case Button::Red: return "red";
    case Button::Grey: return "grey";
    case Button::DarkGrey: return "dark-grey";
    case Button::Green: return "green";
    case Button::Orange: return "orange";
    }
    // Reached only for a value outside the enum, which then gets the red property.
    return "red";
}

} // namespace

Button::Button(QWidget* parent)
    : QPushButton(parent)
{
    setup();
}

Button::Button(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setup();
}

void Button::setup()
{
    setSize(Normal);
    setColor(Red);
    setCheckedColor(Orange);
    m_emissionButton = false;
    // UniqueConnection stops a second setup() call from making each click emit the text-carrying
    // clicked twice.
    connect(this, qOverload<bool>(&QAbstractButton::clicked), this, &Button::emitClicked,
            Qt::UniqueConnection);
}

QString Button::emissionShortcut()
{
    return QStringLiteral("Ctrl+Shift+E");
}

void Button::setSize(Button::Size size)
{
    const int index = static_cast<int>(size);
    // A value outside the table's eleven rows, such as 11, is ignored, and the button keeps its
    // current size and property.
    if (index < 0 || index >= int(sizeof(kSizePresets) / sizeof(kSizePresets[0])))
        return;
    const SizePreset& preset = kSizePresets[index];
    setFixedSize(preset.width, preset.height);
    setProperty("button-size", QString::fromLatin1(preset.property));
}

void Button::setSize(int w, int h)
{
    setFixedSize(w, h);
}

void Button::setWidth(int w)
{
    setFixedWidth(w);
}

void Button::setColor(Button::Color color)
{
    // Anything outside grey .. orange counts as red.
    m_color = (color >= Grey && color <= Orange) ? color : Red;
    setProperty("button-color", QString::fromLatin1(colorText(m_color)));
    update();
}

void Button::setCheckedColor(Button::Color color)
{
    // Anything outside red .. green counts as orange.
    m_checkedColor = (color >= Red && color <= Green) ? color : Orange;
    setProperty("button-checked-color", QString::fromLatin1(colorText(m_checkedColor)));
    update();
}

void Button::setBackgroundImage(const QPixmap& pixmap)
{
    // The icon size is taken from the current size, so 95 x 55 gives 91 x 51; a later size change
    // leaves the icon as it is.
    setIconSize(QSize(width() - 4, height() - 4));
    setIcon(QIcon(pixmap));
}

void Button::setEmissionButtonStatus(bool on)
{
    m_emissionButton = on;
    setShortcut(on ? QKeySequence(emissionShortcut()) : QKeySequence());
}

void Button::emitClicked(bool checked)
{
    emit clicked(checked, text());
}

bool Button::event(QEvent* e)
{
    if (m_emissionButton && e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString tip = toolTip();
        const QString prefix = tip.isEmpty() ? QString() : tip + QStringLiteral("<br>");
        QToolTip::showText(help->globalPos(),
                           QStringLiteral("%1<span style=\"font-style:italic; color:#00007f;\">"
                                          "Shortcut: Ctrl+Shift+E</span>")
                               .arg(prefix),
                           this);
        // Returning true stops the base class from showing the plain tool tip over this one.
        return true;
    }
    return QPushButton::event(e);
}

void Button::keyPressEvent(QKeyEvent* e)
{
    // An ignored key event goes on to the parent widget.
    if (!isEnabled()) {
        e->ignore();
        return;
    }
    // The emission button is never switched by Space, only by a click or its shortcut.
    if (m_emissionButton && e->key() == Qt::Key_Space) {
        e->ignore();
        return;
    }
    QPushButton::keyPressEvent(e);
}
