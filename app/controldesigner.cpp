/*
 * Builds the designer window in code: sample value widgets stacked above a style editor, with
 * slots that echo slider and counter values to labels or to the debug output. The editor's text is
 * read from the designer's file in the application-data folder and applied as this window's style
 * sheet. It is saved through QSaveFile when the window is destroyed.
 */
#include "controldesigner.h"

#include "kvappdatafolder.h"
#include "lineeditnumberng.h"
#include "qualityindicator.h"
#include "scalesliderng.h"
#include "sliderhold.h"
#include "verticalslider.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// Path of the designer's folder, relative to the application-data folder.
const char kStyleFolder[] = "Orvane/Halvio/StyleDesigner";
const char kStyleFileName[] = "/DesignerStylesheet.qss";

} // namespace

ControlDesigner::ControlDesigner(QWidget* parent)
    : QWidget(parent)
{
    m_horizontalSlider = new ScaleSliderNG(Qt::Horizontal, ScaleSliderNG::Linear, this);
    // Three decimals; valueChanging0 and valueChanged0 format the label with this same precision.
    m_horizontalSlider->setValuePrecision(3);

    m_valueLabel = new QLabel(this);
    m_qualityBar = new QualityIndicator(this);

    m_verticalSlider = new VerticalSlider(ScaleSliderNG::Linear, true, this);
    m_verticalSlider->setMaxLabels(2);
    m_verticalSlider->setValuePrecision(6);
    m_verticalSlider->setLabelDecimalDigits(6);
    m_verticalSlider->setLabelRoundingDigits(6);
    m_verticalSlider->slider->setLabelDigits(7);
    m_verticalSlider->title->setText(tr("Power setpoint"));
    m_verticalSlider->title->setAlignment(Qt::AlignCenter);
    m_verticalSlider->unitLabel->setText(tr("mW"));
    m_verticalSlider->setRange(0.0, 100.0, false);

    m_powerLabel = new QLabel(this);

    m_loopCount = new LineEditNumberNG(this);
    m_loopCount->popUpSliderEnable(true, false);
    m_loopCount->setIndicatorIcon(QPixmap(QStringLiteral(":/Lisarn/images/SeqRepeat32.png")));
    m_loopCount->setIntegerDigits(2, true);
    m_loopCount->setValuePrecision(1);
    // With infinity enabled, the count can also take an infinite value, which priLoopCountChanged
    // detects with std::isinf.
    m_loopCount->enableInfinity(true);
    // The count runs from 1 to 99 and starts at 1.
    m_loopCount->setRange(1.0, 99.0, false);
    m_loopCount->setValue(1.0);
    m_loopCount->setToolTip(QStringLiteral("Number of times to run sequence."));

    m_sampleText = new QPlainTextEdit(this);
    m_sampleText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_sampleText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_sampleText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A dynamic property that a style sheet can match with a [type="..."] selector, so scroll-bar
    // styles can be tried on this text.
    m_sampleText->horizontalScrollBar()->setProperty("type", QStringLiteral("scrollbar-flat-rounded-grey"));
    m_sampleText->verticalScrollBar()->setProperty("type", QStringLiteral("scrollbar-flat-rounded-grey"));

    m_styleEditor = new QPlainTextEdit(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_horizontalSlider);
    layout->addWidget(m_valueLabel);
    layout->addWidget(m_verticalSlider);
    layout->addWidget(m_powerLabel);
    layout->addWidget(m_qualityBar);
    layout->addWidget(m_loopCount);
    layout->addWidget(m_sampleText);
    layout->addWidget(m_styleEditor);

    connect(m_horizontalSlider, SIGNAL(valueChanging0(double)), this, SLOT(valueChanging0(double)));
    connect(m_horizontalSlider, SIGNAL(valueChanged0(double)), this, SLOT(valueChanged0(double)));
    // A drag given up puts the handle back: the label and the bar show its value again.
    m_horizontalSlider->hold()->follow(this, -1, {{}, {}, {}, [this](bool taken) {
        if (!taken)
            valueChanging0(m_horizontalSlider->value0());
    }});
    connect(m_verticalSlider, SIGNAL(valueChanging(double)), this, SLOT(priPowerChanging(double)));
    connect(m_loopCount, SIGNAL(valueChanged(double)), this, SLOT(priLoopCountChanged(double)));
    connect(m_styleEditor, SIGNAL(textChanged()), this, SLOT(applyStyles()));

    // Loading calls setPlainText, which emits textChanged and so already applies the styles. The
    // explicit call also covers a file that cannot be read, which leaves the editor and the style
    // sheet empty.
    loadStyleFile();
    applyStyles();
}

ControlDesigner::~ControlDesigner()
{
    // The text is written back on every destruction, even when unchanged; a failed save is silent.
    saveStyleFile();
}

QString ControlDesigner::styleFilePath()
{
    // When the folder lookup answers with an empty string, the path is empty too, and
    // loadStyleFile then reads nothing.
    const QString folder = KVAppDataFolder::subFolder(QLatin1String(kStyleFolder), false);
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1String(kStyleFileName);
}

bool ControlDesigner::loadStyleFile()
{
    const QString path = styleFilePath();
    qDebug() << "StyleFilename" << path;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Read in the encoding the file is written in, so a round trip keeps every character.
    m_styleEditor->setPlainText(QString::fromLatin1(file.readAll()));
    return true;
}

void ControlDesigner::saveStyleFile() const
{
    if (KVAppDataFolder::subFolder(QLatin1String(kStyleFolder), true).isEmpty())
        return;
    // Written as a whole or not at all: a failed write leaves the previous file in place.
    QSaveFile file(styleFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.write(m_styleEditor->toPlainText().toLatin1());
    // Only commit() replaces the target file; until then the text goes to a temporary file, which
    // is discarded on failure.
    file.commit();
}

void ControlDesigner::applyStyles()
{
    // Set on this widget, so the sheet styles this window and its children and nothing outside
    // them.
    setStyleSheet(m_styleEditor->toPlainText());
}

void ControlDesigner::slotLinChanged(double value)
{
    qDebug() << "slotLinChanged" << value;
}

void ControlDesigner::slotLogChanged(double value)
{
    qDebug() << "slotLogChanged" << value;
}

void ControlDesigner::sliderValueChanging(double /*value*/)
{
}

void ControlDesigner::sliderValueChanged(double /*value*/)
{
}

void ControlDesigner::valueChanging0(double value)
{
    // Uses the slider's precision: with 3 decimals, a value of 0.5 shows as "0.500".
    m_valueLabel->setText(QString::number(value, 'f', m_horizontalSlider->valuePrecision()));
    // Only the in-drag updates move the quality bar; the final value in valueChanged0 updates only
    // the label.
    m_qualityBar->setQualityValue(value);
}

void ControlDesigner::valueChanged0(double value)
{
    m_valueLabel->setText(QString::number(value, 'f', m_horizontalSlider->valuePrecision()));
}

void ControlDesigner::priPowerChanging(double value)
{
    qDebug() << "priPowerChanging";
    // Six decimals, matching the slider's value precision: 12.5 shows as "12.500000".
    m_powerLabel->setText(QString::number(value, 'f', 6));
}

void ControlDesigner::horizontalValueChanging(double value)
{
    qDebug() << "horizontalValueChanging" << value;
}

void ControlDesigner::horizontalValueChanged(double value)
{
    qDebug() << "horizontalValueChanged" << value;
}

void ControlDesigner::priLoopCountChanged(double value)
{
    // Prints the value and whether it is infinite, which happens only when the infinity choice of
    // the loop count is taken.
    qDebug() << QString::number(value, 'f', 6) << (std::isinf(value) ? "true" : "false");
}
