#include "verticalslider.h"

#include "containerwidget.h"

#include <QtCore/QDebug>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpacerItem>

VerticalSlider::VerticalSlider(ScaleSliderNG::ScaleType type, bool swap, QWidget* parent)
    : QWidget(parent)
{
    title = new VerticalLabel(QStringLiteral("Title"), nullptr);
    title->setAlignment(Qt::AlignCenter);
    input = new LineEditNumberNG(nullptr);
    unitLabel = new QLabel(QStringLiteral("?"));
    unitLabel->setProperty("type", QStringLiteral("label"));
    slider = new ScaleSliderNG(Qt::Vertical, type, nullptr);
    slider->setLabelDigits(5);
    slider->setLabelDecimalDigits(0);

    connect(slider, SIGNAL(valueChanging0(double)), this, SIGNAL(valueChanging(double)));
    connect(slider, SIGNAL(valueChanging0(double)), input, SLOT(setValue(double)));
    connect(slider, SIGNAL(valueChanged0(double)), this, SIGNAL(valueChanged(double)));
    connect(input, SIGNAL(valueChanged(double)), slider, SLOT(changeValue0(double)));

    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(2);
    topRow->addWidget(input);
    topRow->addWidget(unitLabel);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(2);
    grid->addLayout(topRow, 0, 0, 1, 2);
    grid->addWidget(title, 1, swap ? 1 : 0, Qt::AlignTop);
    grid->addWidget(slider, 1, swap ? 0 : 1, Qt::AlignTop);

    auto* container = new ContainerWidget;
    container->setDarkBackground(true);
    container->setLayout(grid);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addItem(new QSpacerItem(0, 1, QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding));
    outer->addWidget(container);
    outer->addItem(new QSpacerItem(0, 1, QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding));
}

VerticalSlider::~VerticalSlider() = default;

void VerticalSlider::setValue(double value)
{
    slider->setValue0(value);
    input->setValue(value);
}

void VerticalSlider::changeValue(double value)
{
    slider->changeValue0(value);
    input->setValue(value);
}

void VerticalSlider::setRange(double min, double max, bool ignoreValueChanges)
{
    slider->setRange(min, max, ignoreValueChanges);
    input->setRange(min, max, ignoreValueChanges);
}

void VerticalSlider::setMaxLabels(int maxLabels)
{
    slider->setMaxLabels(maxLabels);
}

void VerticalSlider::setValuePrecision(int decimals)
{
    slider->setValuePrecision(decimals);
    input->setValuePrecision(decimals);
}

int VerticalSlider::valuePrecision() const
{
    return slider->valuePrecision();
}

void VerticalSlider::setLabelDecimalDigits(int digits)
{
    slider->setLabelDecimalDigits(digits);
}

int VerticalSlider::labelDecimalDigits() const
{
    return slider->labelDecimalDigits();
}

void VerticalSlider::setLabelRoundingDigits(int digits)
{
    slider->setLabelRoundingDigits(digits);
}

int VerticalSlider::labelRoundingDigits() const
{
    return slider->labelRoundingDigits();
}

