#include "verticalscaleslider.h"

#include "containerwidget.h"

#include <QtCore/QDebug>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpacerItem>

VerticalScaleSlider::VerticalScaleSlider(ScaleSliderNG::ScaleType type, bool swap, QWidget* parent)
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

    connect(slider, &ScaleSliderNG::valueChanging0, this, &VerticalScaleSlider::priValueChanging);
    connect(slider, &ScaleSliderNG::valueChanging0, this, &VerticalScaleSlider::valueChanging);
    connect(slider, &ScaleSliderNG::valueChanging0, input, &LineEditNumberNG::setValue);
    connect(slider, &ScaleSliderNG::valueChanged0, this, &VerticalScaleSlider::valueChanged);
    connect(input, &LineEditNumberNG::valueChanged, slider, &ScaleSliderNG::changeValue0);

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

VerticalScaleSlider::~VerticalScaleSlider() = default;

void VerticalScaleSlider::setValue(double value)
{
    slider->setValue0(value);
    input->setValue(value);
}

void VerticalScaleSlider::changeValue(double value)
{
    slider->changeValue0(value);
    input->setValue(value);
}

void VerticalScaleSlider::setRange(double min, double max, bool ignoreValueChanges)
{
    slider->setRange(min, max, ignoreValueChanges);
    input->setRange(min, max, ignoreValueChanges);
}

void VerticalScaleSlider::setMaxLabels(int maxLabels)
{
    slider->setMaxLabels(maxLabels);
}

void VerticalScaleSlider::setValuePrecision(int decimals)
{
    slider->setValuePrecision(decimals);
    input->setValuePrecision(decimals);
}

int VerticalScaleSlider::valuePrecision() const
{
    return slider->valuePrecision();
}

void VerticalScaleSlider::setLabelDecimalDigits(int digits)
{
    slider->setLabelDecimalDigits(digits);
}

int VerticalScaleSlider::labelDecimalDigits() const
{
    return slider->labelDecimalDigits();
}

void VerticalScaleSlider::setLabelRoundingDigits(int digits)
{
    slider->setLabelRoundingDigits(digits);
}

int VerticalScaleSlider::labelRoundingDigits() const
{
    return slider->labelRoundingDigits();
}

void VerticalScaleSlider::priValueChanging(double value)
{
    qDebug() << "VerticalScaleSlider::priValueChanging" << value;
}

