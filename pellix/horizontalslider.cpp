#include "horizontalslider.h"

#include "containerwidget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

HorizontalSlider::HorizontalSlider(int margin, ScaleSliderNG::ScaleType type, QWidget* parent)
    : QWidget(parent)
{
    title = new QLabel(QStringLiteral("Title"));
    title->setProperty("type", QStringLiteral("label"));
    input = new LineEditNumberNG(nullptr);
    unitLabel = new QLabel(QStringLiteral("?"));
    unitLabel->setProperty("type", QStringLiteral("label"));
    slider = new ScaleSliderNG(Qt::Horizontal, type, nullptr);
    slider->setSideMargins(margin);
    slider->setLabelDigits(5);
    slider->setLabelDecimalDigits(0);

    connect(slider, SIGNAL(valueChanging0(double)), this, SIGNAL(valueChanging(double)));
    connect(slider, SIGNAL(valueChanging0(double)), input, SLOT(setValue(double)));
    connect(slider, SIGNAL(valueChanged0(double)), this, SIGNAL(valueChanged(double)));
    connect(input, SIGNAL(valueChanged(double)), slider, SLOT(changeValue0(double)));

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(margin, 0, margin, 0);
    titleRow->setSpacing(4);
    titleRow->addWidget(title);
    titleRow->addStretch(25);
    titleRow->addWidget(input);
    titleRow->addWidget(unitLabel);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(6);
    column->addLayout(titleRow);
    column->addWidget(slider);

    auto* container = new ContainerWidget;
    container->setDarkBackground(true);
    container->setLayout(column);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(container);

    setRange(0.0, 100.0, true);
}

HorizontalSlider::~HorizontalSlider() = default;

void HorizontalSlider::setValue(double value)
{
    slider->setValue0(value);
    input->setValue(value);
}

void HorizontalSlider::changeValue(double value)
{
    slider->changeValue0(value);
    input->setValue(value);
}

void HorizontalSlider::setRange(double min, double max, bool ignoreValueChanges)
{
    slider->setRange(min, max, ignoreValueChanges);
    input->setRange(min, max, ignoreValueChanges);
}

void HorizontalSlider::setValuePrecision(int decimals)
{
    slider->setValuePrecision(decimals);
    input->setValuePrecision(decimals);
}

int HorizontalSlider::valuePrecision() const
{
    return slider->valuePrecision();
}

void HorizontalSlider::setLabelDecimalDigits(int digits)
{
    slider->setLabelDecimalDigits(digits);
}

int HorizontalSlider::labelDecimalDigits() const
{
    return slider->labelDecimalDigits();
}

void HorizontalSlider::setLabelRoundingDigits(int digits)
{
    slider->setLabelRoundingDigits(digits);
}

int HorizontalSlider::labelRoundingDigits() const
{
    return slider->labelRoundingDigits();
}
