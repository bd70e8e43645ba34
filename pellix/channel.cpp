/*
 * Builds one channel cell in a two-row grid: a checkable, numbered enable button, a checkable Set
 * button, and two number fields for power and wavelength. The channel's values are read back from
 * the button state and from the fields' text. Each user action is emitted again with the channel
 * index, which is taken from the enable button's label.
 */
#include "channel.h"

#include "button.h"
#include "lineeditnumber.h"

#include <QtGui/QPainter>
#include <QtCore/QVariant>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

namespace {

// Setup shared by both fields: style properties, the timeout, and arrowPressed wired to the
// field's own nudge by nudgeStep (1 for power, 0.1 for wavelength).
LineEditNumber* makeField(double nudgeStep, QWidget* parent)
{
    auto* field = new LineEditNumber(parent);
    field->setProperty("flat", true);
    field->setProperty("type", QStringLiteral("text"));
    field->allowNudge(nudgeStep);
    field->enableTimeout(true);
    QObject::connect(field, &LineEditNumber::arrowPressed, field, &LineEditNumber::nudge);
    return field;
}

QLabel* makeUnitLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("type", QStringLiteral("text"));
    return label;
}

} // namespace

Channel::Channel(int number, QWidget* parent)
    : QWidget(parent)
{
    // The label is the one-based number, so Channel(0) shows "1"; number() turns it back by
    // subtracting one.
    m_enableButton = new Button(QString::number(number + 1), this);
    m_enableButton->setSize(Button::Square30);
    m_enableButton->setCheckable(true);
    m_enableButton->setColor(Button::DarkGrey);
    m_enableButton->setCheckedColor(Button::Green);
    connect(m_enableButton, &QPushButton::clicked, this, &Channel::emitEnableChanged);

    m_setButton = new Button(QStringLiteral("Set"), this);
    m_setButton->setSize(Button::Small);
    // The Small preset sets the size to 55 x 35 and "button-size" to "small"; the second call then
    // shrinks the button to 30 x 30 while the property stays "small".
    m_setButton->setSize(30, 30);
    m_setButton->setCheckable(true);
    m_setButton->setColor(Button::DarkGrey);
    connect(m_setButton, &QPushButton::clicked, this, &Channel::emitSetClicked);

    m_powerField = makeField(1.0, this);
    // Both fields report a saved number through one slot, which emits all three current values
    // together.
    connect(m_powerField, &LineEditNumber::numberSaved, this, &Channel::emitChannelChanged);
    m_wavelengthField = makeField(0.1, this);
    connect(m_wavelengthField, &LineEditNumber::numberSaved, this, &Channel::emitChannelChanged);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 5, 0);
    layout->addWidget(m_enableButton, 0, 0);
    layout->addWidget(m_powerField, 0, 1);
    layout->addWidget(makeUnitLabel(tr("%"), this), 0, 2);
    layout->addWidget(m_setButton, 1, 0);
    layout->addWidget(m_wavelengthField, 1, 1);
    layout->addWidget(makeUnitLabel(tr("nm"), this), 1, 2);
}

int Channel::number() const
{
    return m_enableButton->text().toInt() - 1;
}

bool Channel::enabled() const
{
    return m_enableButton->isChecked();
}

double Channel::wavelength() const
{
    return m_wavelengthField->text().toDouble();
}

int Channel::power() const
{
    return m_powerField->text().toInt();
}

void Channel::enableChannel(bool enable)
{
    m_enableButton->setChecked(enable);
}

void Channel::setChannelChecked(bool checked)
{
    m_setButton->setChecked(checked);
}

void Channel::setChannel(double wavelength, int power)
{
    setChannelWavelength(wavelength);
    setChannelPower(power);
}

void Channel::setChannelPower(int power)
{
    m_powerField->setText(QString::number(power));
}

void Channel::setChannelWavelength(double wavelength)
{
    // One decimal place, so 1550 is shown as "1550.0".
    m_wavelengthField->setText(QString::number(wavelength, 'f', 1));
}

void Channel::emitEnableChanged(bool enabled)
{
    emit enableChanged(number(), enabled);
}

void Channel::emitChannelChanged()
{
    emit channelChanged(number(), wavelength(), power());
}

void Channel::emitSetClicked(bool checked)
{
    emit setClicked(number(), checked);
}

// A plain QWidget subclass draws a style-sheet background only when it paints PE_Widget itself, so
// without this the cell's styled background would not show.
void Channel::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
