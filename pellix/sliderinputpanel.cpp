/*
 * Pairs a ScaleSliderNG with a LineEditNumberNG input and a unit label. The constructor only
 * creates the parts; connectParts ties the slider's first value to the panel's signals and to the
 * input, and hands the input's entry state the first handle's hold. The layout methods then parent
 * every part through a dark container. The remaining setters forward to the slider, and also to
 * the input where both must agree.
 */
#include "sliderinputpanel.h"

#include "containerwidget.h"
#include "entrystate.h"
#include "sliderhold.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace {

// The dark container that frames the panel's parts.
ContainerWidget* makeContainer(QLayout* content)
{
    // The container takes ownership of the layout and, through it, of the widgets already placed
    // in it.
    auto* container = new ContainerWidget;
    container->setDarkBackground(true);
    container->setLayout(content);
    return container;
}

QHBoxLayout* makeOuterLayout(QWidget* panel)
{
    // Zero margins and spacing leave the panel's frame to the container; passing the panel to the
    // constructor installs the layout on it.
    auto* outer = new QHBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    return outer;
}

} // namespace

SliderInputPanel::SliderInputPanel(Qt::Orientation orientation, ScaleSliderNG::ScaleType type, QWidget* parent)
    : QWidget(parent)
{
    // The parts get their parent from the layout.
    input = new LineEditNumberNG(nullptr);
    unitLabel = new QLabel(QStringLiteral("?"));
    unitLabel->setProperty("type", QStringLiteral("label"));
    slider = new ScaleSliderNG(orientation, type, nullptr);
    slider->setLabelDigits(5);
    slider->setLabelDecimalDigits(0);
}

SliderInputPanel::~SliderInputPanel() = default;

void SliderInputPanel::connectParts()
{
    connect(slider, &ScaleSliderNG::valueChanging0, this, &SliderInputPanel::valueChanging);
    connect(slider, &ScaleSliderNG::valueChanging0, input, [this](double value) {
        if (!slider->isHeld())
            input->setValue(value); // a held handle's value reaches the input through the drag
    });
    connect(slider, &ScaleSliderNG::valueChanged0, this, &SliderInputPanel::valueChanged);
    // An accepted entry in the input drives the slider's first value through changeValue0.
    connect(input, &LineEditNumberNG::valueChanged, slider, &ScaleSliderNG::changeValue0);
    // The release is taken as the input shows it, within the range and precision in force; the
    // handle stands at that value before the slider reports it.
    EntryState::HandleField field = input->handleField();
    // The input's own take runs first, so input->value() already holds the number taken when the
    // slider is set to it: a handle released where the input shows 3.1 ends at 3.1, not at its
    // dragged position.
    field.take = [this, take = field.take](double value) {
        take(value);
        slider->setValue0(input->value());
    };
    // Index 0 ties the input to the first handle's hold; the first lambda reads the slider's first
    // value, and the second puts the slider back at the input's value.
    input->entryState()->follow(
        slider->hold(), 0, field, [this] { return slider->value0(); },
        [this] {
            slider->setValue0(input->value());
            // What followed the handle's moving value is told the value in force the way it was
            // told each step, so nothing shows the dropped drag any longer.
            emit slider->valueChanging0(slider->value0());
        });
}

void SliderInputPanel::layOutVertical(QWidget* title, bool swap)
{
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(2);
    topRow->addWidget(input);
    topRow->addWidget(unitLabel);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(2);
    grid->addLayout(topRow, 0, 0, 1, 2);
    // Row 0 holds the input and unit label across both columns; in row 1, swap exchanges the
    // title's and slider's columns.
    grid->addWidget(title, 1, swap ? 1 : 0, Qt::AlignTop);
    grid->addWidget(slider, 1, swap ? 0 : 1, Qt::AlignTop);

    QHBoxLayout* outer = makeOuterLayout(this);
    // Expanding spacers on both sides keep the container centred at its preferred width.
    outer->addItem(new QSpacerItem(0, 1, QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding));
    outer->addWidget(makeContainer(grid));
    outer->addItem(new QSpacerItem(0, 1, QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding));
}

void SliderInputPanel::layOutHorizontal(QWidget* title, int margin)
{
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(margin, 0, margin, 0);
    titleRow->setSpacing(4);
    titleRow->addWidget(title);
    // The stretch pushes the input and unit label to the row's far end, away from the title.
    titleRow->addStretch(25);
    titleRow->addWidget(input);
    titleRow->addWidget(unitLabel);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(6);
    column->addLayout(titleRow);
    column->addWidget(slider);

    makeOuterLayout(this)->addWidget(makeContainer(column));
}

void SliderInputPanel::setValue(double value)
{
    slider->setValue0(value);
    input->setValue(value);
}

void SliderInputPanel::changeValue(double value)
{
    slider->changeValue0(value);
    input->setValue(value);
}

void SliderInputPanel::setRange(double min, double max, bool ignoreValueChanges)
{
    slider->setRange(min, max, ignoreValueChanges);
    input->setRange(min, max, ignoreValueChanges);
}

void SliderInputPanel::setValuePrecision(int decimals)
{
    slider->setValuePrecision(decimals);
    input->setValuePrecision(decimals);
}

int SliderInputPanel::valuePrecision() const
{
    return slider->valuePrecision();
}

void SliderInputPanel::setLabelDecimalDigits(int digits)
{
    slider->setLabelDecimalDigits(digits);
}

int SliderInputPanel::labelDecimalDigits() const
{
    return slider->labelDecimalDigits();
}

void SliderInputPanel::setLabelRoundingDigits(int digits)
{
    slider->setLabelRoundingDigits(digits);
}

int SliderInputPanel::labelRoundingDigits() const
{
    return slider->labelRoundingDigits();
}
