/*
 * Builds and drives one modulation settings page. The constructor makes every row through two
 * factories, lays them out as a heading, a grid of lists and a column of sliders, and hides them;
 * the owner then reveals rows with the enable slots. List changes go straight out as the page's
 * signals. Slider changes pass through the new...Value slots, which cache frequency, amplitude and
 * sample rate so that a later range change can restore them. The import slot reads a chosen file,
 * parses it into 16-bit samples and hands the stored copy out through customDataChanged.
 */
#include "modulationpage.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "csvfiledialog.h"
#include "signalgraph.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

// The waveform icons of the signal-type lists live in this static library; register them once.
// Q_INIT_RESOURCE must be used outside any namespace.
static bool registerModulationResources()
{
    Q_INIT_RESOURCE(modulationpage);
    return true;
}

ModulationPage::ModulationPage(int margin, QWidget* parent, Variant variant)
    : QWidget(parent)
    , m_variant(variant)
    , m_heading(new QLabel(tr("[Heading]")))
{
    // A function-local static runs the registration once for the whole program, on the first page
    // built, however many pages follow.
    static const bool resourcesRegistered = registerModulationResources();
    Q_UNUSED(resourcesRegistered);

    m_heading->setProperty("type", "heading");
    m_heading->setObjectName(QStringLiteral("heading"));

    // Each list's index change is connected straight to the named page signal, so the page
    // re-emits the list's index unchanged.
    m_source = makeChoiceRow(tr("Source"), "source", SIGNAL(sourceChanged(int)));
    m_signalType = makeChoiceRow(tr("Type"), "signalType", SIGNAL(signalTypeChanged(int)));
    // Only the signal-type list shows icons, to the right of the text; addSignalType supplies the
    // icon path of each entry.
    m_signalType.list->showIcons(IconLabel::IconRight);
    m_coupling = makeChoiceRow(tr("Coupling"), "coupling", SIGNAL(modulationCouplingChanged(int)));
    // Interval in milliseconds, 10 to 65535; this slider sits in the grid, not in the column of
    // sliders below.
    m_integratingInterval = makeSlider(tr("Integrating update interval"), new ComboSliderUnit(tr("ms"), 10, 65535, 0),
                                       "integratingIntervalSlider", SLOT(newIntegratingValue(double)));
    m_range = makeChoiceRow(tr("Range"), "range", SIGNAL(modulationRangeChanged(int)));
    m_phaseCompensation =
        makeChoiceRow(tr("Phase shift compensation"), "phaseCompensation", SIGNAL(phaseCompensationChanged(int)));
    m_signalOutput = makeChoiceRow(tr("Signal output"), "signalOutput", SIGNAL(signalOutputChanged(int)));

    m_importButton = new Button(QStringLiteral("Import CSV file"), this);
    m_importButton->setObjectName(QStringLiteral("importFileButton"));
    m_importButton->setSize(120, 35);
    // A click opens the file dialog and, when it succeeds, imports the waveform.
    connect(m_importButton, SIGNAL(clicked()), this, SLOT(openCSVFileDialog()));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(10);
    // The array order sets the grid order: source in grid row 1 down to signal output in row 6,
    // with row 0 left empty. The same array later hides all six rows.
    const ChoiceRow* rows[] = {&m_source, &m_signalType, &m_coupling, &m_range, &m_phaseCompensation, &m_signalOutput};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(rows[i]->caption, i + 1, 0);
        // Captions go in column 0 and lists in column 1, pushed to the right edge.
        grid->addWidget(rows[i]->list, i + 1, 1, 1, 1, Qt::AlignRight);
    }
    // Grid row 7, spanning both columns.
    grid->addWidget(m_integratingInterval.slider, 7, 0, 1, 2);

    // Both frequency scales hold the one "Hz" unit: a range set for one is the range of both.
    auto* hz = new ComboSliderUnit(tr("Hz"), 0, 1000, 3);
    m_frequency0 = makeSlider(tr("Frequency"), hz, "frequencySlider", SLOT(newFrequency0Value(double)));
    // Frequency 1 gets the same unit object as frequency, so setFrequencyRange sets the range once
    // through frequency and only refreshes frequency 1.
    m_frequency1 = makeSlider(tr("Frequency 1"), hz, "frequency1Slider", SLOT(newFrequency1Value(double)));
    // The shared unit gets the page as parent, so its deletion follows the page's.
    hz->setParent(this);
    m_amplitude = makeSlider(tr("Amplitude"), new ComboSliderUnit(tr("%"), 0, 100, 1), "amplitudeSlider",
                             SLOT(newAmplitudeValue(double)));
    m_offset = makeSlider(tr("Offset"), new ComboSliderUnit(tr("%"), -100, 100, 1), "offsetSlider",
                          SLOT(newOffsetValue(double)));
    m_gain = makeSlider(tr("Gain"), new ComboSliderUnit(tr("%"), 0, 100, 1), "modulationGainSlider",
                        SLOT(newModulationGainValue(double)));
    // Sample rate starts at 1000 to 10000 Hz until setSampleRateRangeHz changes it.
    m_sampleRate = makeSlider(tr("Sample rate"), new ComboSliderUnit(tr("Hz"), 1000, 10000, 0), "sampleRateSlider",
                              SLOT(newSampleRateValue(double)));

    // The graph belongs to none of the layouts.
    m_signalGraph = new SignalGraph(this);
    m_signalGraph->setObjectName(QStringLiteral("signalGraph"));

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(10);
    inner->addWidget(m_heading);
    inner->addLayout(grid);
    // Column order: frequency, frequency 1, gain, amplitude, offset, sample rate; this is not the
    // order in which they were made.
    for (const ValueSlider* s : {&m_frequency0, &m_frequency1, &m_gain, &m_amplitude, &m_offset, &m_sampleRate})
        inner->addWidget(s->slider);
    // The import button sits right-aligned below the sliders; the stretch after it keeps
    // everything at the top.
    inner->addWidget(m_importButton, 0, Qt::AlignRight);
    inner->addStretch();

    auto* outer = new QVBoxLayout(this);
    // Only left and right get the caller's margin; top and bottom are 0.
    outer->setContentsMargins(margin, 0, margin, 0);
    outer->setSpacing(10);
    outer->addLayout(inner);

    // Every row starts hidden; the heading alone stays visible until the owner calls the enable
    // slots.
    for (const ChoiceRow* row : rows)
        showRow(*row, false);
    for (const ValueSlider* s : {&m_integratingInterval, &m_frequency0, &m_frequency1, &m_amplitude, &m_offset,
                                 &m_gain, &m_sampleRate})
        s->slider->hide();
    m_importButton->hide();
    m_signalGraph->hide();
    if (m_variant == Nuvro)
        m_gain.slider->show();
}

ModulationPage::~ModulationPage() = default;

// Makes a caption label and a list, names them name + "Caption" and name + "List", and wires the
// list's index changes to relay, which must be a SIGNAL() or SLOT() string of this page. The label
// has no parent until the layout takes it.
ModulationPage::ChoiceRow ModulationPage::makeChoiceRow(const QString& caption, const char* name, const char* relay)
{
    ChoiceRow row;
    row.caption = new QLabel(caption);
    row.caption->setProperty("type", "label");
    row.caption->setObjectName(QLatin1String(name) + QLatin1String("Caption"));
    row.list = new ComboBox(this);
    row.list->setProperty("type", "label");
    row.list->setObjectName(QLatin1String(name) + QLatin1String("List"));
    connect(row.list, SIGNAL(currentIndexChanged(int)), this, relay);
    return row;
}

// Builds a slider with one scale titled title that carries unit, and connects its value changes to
// slot; the returned struct keeps all three so later calls can retitle it or change its range.
ModulationPage::ValueSlider ModulationPage::makeSlider(const QString& title, ComboSliderUnit* unit, const char* name,
                                                       const char* slot)
{
    ValueSlider s;
    s.slider = new ComboSlider(0, this);
    s.slider->setObjectName(QLatin1String(name));
    s.slider->setDarkBackground(false);
    s.scale = new ComboSliderScale(title);
    s.unit = unit;
    s.scale->addUnit(unit);
    s.slider->addScale(s.scale);
    connect(s.slider, SIGNAL(valueChanged(double)), this, slot);
    return s;
}

void ModulationPage::showRow(const ChoiceRow& row, bool show)
{
    row.caption->setVisible(show);
    row.list->setVisible(show);
}

// After the title changes, updateScaleCombo refreshes the slider's scale chooser so the new title
// shows.
void ModulationPage::retitle(const ValueSlider& slider, const QString& title)
{
    slider.scale->setTitle(title);
    slider.slider->updateScaleCombo();
}

// Order matters: range on the unit, refresh the slider to that range, then set the value again.
// Example: amplitude at 40, range changed to 0..50: the unit gets 0..50, the slider is redrawn and
// 40 is put back.
void ModulationPage::setRangeAndShow(const ValueSlider& slider, double min, double max, double value)
{
    slider.unit->setRange(min, max);
    slider.slider->updateSlider();
    slider.slider->setValue(value);
}

void ModulationPage::setHeading(const QString& text) { m_heading->setText(text); }
void ModulationPage::addSource(const QString& text) { m_source.list->addItem(text); }
void ModulationPage::addSignalType(const QString& text, const QString& iconPath)
{
    m_signalType.list->addItem(text, iconPath);
}
void ModulationPage::addCoupling(const QString& text) { m_coupling.list->addItem(text); }
void ModulationPage::addModulationRange(const QString& text) { m_range.list->addItem(text); }
void ModulationPage::addPhaseCompensation(const QString& text) { m_phaseCompensation.list->addItem(text); }
void ModulationPage::addSignalOutput(const QString& text) { m_signalOutput.list->addItem(text); }
void ModulationPage::setAmplitudeTitle(const QString& title) { retitle(m_amplitude, title); }
void ModulationPage::setModulationGainTitle(const QString& title) { retitle(m_gain, title); }
void ModulationPage::setOffsetTitle(const QString& title) { retitle(m_offset, title); }
void ModulationPage::setIntegratingIntervalTitle(const QString& title) { retitle(m_integratingInterval, title); }
int ModulationPage::sourceIndex() const { return m_source.list->currentIndex(); }
int ModulationPage::signalTypeIndex() const { return m_signalType.list->currentIndex(); }

// Each of these toggles a row's caption and list together.
void ModulationPage::enableModulationSource(bool enable) { showRow(m_source, enable); }
void ModulationPage::enableModulationType(bool enable) { showRow(m_signalType, enable); }
void ModulationPage::enableModulationCoupling(bool enable) { showRow(m_coupling, enable); }
void ModulationPage::enableModulationRange(bool enable) { showRow(m_range, enable); }
void ModulationPage::enablePhaseCompensation(bool enable) { showRow(m_phaseCompensation, enable); }
void ModulationPage::enableSignalOutput(bool enable) { showRow(m_signalOutput, enable); }
void ModulationPage::enableIntegratingIntervalSlider(bool enable) { m_integratingInterval.slider->setVisible(enable); }
void ModulationPage::enableFrequencySliders(bool enable)
{
    m_frequency0.slider->setVisible(enable);
    m_frequency1.slider->hide();
}
void ModulationPage::enableModulationGainSlider(bool enable) { m_gain.slider->setVisible(enable); }
void ModulationPage::enableAmplitudeSlider(bool enable) { m_amplitude.slider->setVisible(enable); }
void ModulationPage::enableOffsetSlider(bool enable) { m_offset.slider->setVisible(enable); }
void ModulationPage::enableSampleRateSlider(bool enable) { m_sampleRate.slider->setVisible(enable); }
void ModulationPage::enableImportFileButton(bool enable) { m_importButton->setVisible(enable); }
void ModulationPage::enableSignalGraph(bool enable) { m_signalGraph->setVisible(enable); }

void ModulationPage::setSource(int index) { m_source.list->setCurrentIndex(index); }
void ModulationPage::setSignalType(int index) { m_signalType.list->setCurrentIndex(index); }
void ModulationPage::setCoupling(int index) { m_coupling.list->setCurrentIndex(index); }
void ModulationPage::setModulationRange(int index) { m_range.list->setCurrentIndex(index); }
void ModulationPage::setPhaseCompensation(int index) { m_phaseCompensation.list->setCurrentIndex(index); }
void ModulationPage::setSignalOutput(int index) { m_signalOutput.list->setCurrentIndex(index); }

void ModulationPage::setIntegratingInterval(double value) { m_integratingInterval.slider->setValue(value); }
void ModulationPage::setIntegratingIntervalRange(double min, double max)
{
    m_integratingInterval.unit->setRange(min, max);
}

// The cache is set too, so setFrequencyRange can put this value back after a range change.
void ModulationPage::setFrequency0(double value)
{
    m_frequency0Value = value;
    m_frequency0.slider->setValue(value);
}

void ModulationPage::setFrequency1(double value)
{
    m_frequency1Value = value;
    m_frequency1.slider->setValue(value);
}

// One setRange on the shared unit covers both sliders; frequency 1 only needs its refresh and its
// own cached value. Example: values 5 and 8, range 0..10: the unit becomes 0..10, both sliders are
// redrawn, and 5 and 8 are set again.
void ModulationPage::setFrequencyRange(double min, double max)
{
    setRangeAndShow(m_frequency0, min, max, m_frequency0Value);
    m_frequency1.slider->updateSlider();
    m_frequency1.slider->setValue(m_frequency1Value);
}

void ModulationPage::setModulationGain(double value) { m_gain.slider->setValue(value); }
void ModulationPage::setModulationGainRange(double min, double max)
{
    m_gain.unit->setRange(min, max);
    m_gain.slider->updateSlider();
}

void ModulationPage::setAmplitude(double value)
{
    m_amplitudeValue = value;
    m_amplitude.slider->setValue(value);
}

void ModulationPage::setAmplitudeRange(double min, double max)
{
    setRangeAndShow(m_amplitude, min, max, m_amplitudeValue);
}

void ModulationPage::setOffset(double value) { m_offset.slider->setValue(value); }
// Offset keeps no cache: the slider's own current value is set again after the refresh.
void ModulationPage::setOffsetRange(double min, double max)
{
    m_offset.unit->setRange(min, max);
    m_offset.slider->updateSlider();
    m_offset.slider->setValue(m_offset.slider->value());
}

void ModulationPage::setSampleRate(double value)
{
    // Cached for setSampleRateRangeHz, which puts it back after the range changes.
    m_sampleRateValue = value;
    m_sampleRate.slider->setValue(value);
}

void ModulationPage::setSampleRateRangeHz(double min, double max)
{
    setRangeAndShow(m_sampleRate, min, max, m_sampleRateValue);
}

// Passes the piece to the graph at the given index and length; the page's sample store is left as
// it is.
void ModulationPage::addCustomSignalData(QVector<signed short> data, uint index, int length)
{
    m_signalGraph->insertData(data, index, length);
}

void ModulationPage::clearCustomSignalData() { m_signalGraph->clearData(); }

// These slots receive the sliders' valueChanged and re-emit it as the page's signal; frequency,
// amplitude and sample rate also update their caches first, so a later range change restores what
// the user picked.
void ModulationPage::newIntegratingValue(double value) { emit integratingIntervalChanged(value); }
void ModulationPage::newFrequency0Value(double value)
{
    m_frequency0Value = value;
    emit frequency0Changed(value);
}
void ModulationPage::newFrequency1Value(double value)
{
    m_frequency1Value = value;
    emit frequency1Changed(value);
}
void ModulationPage::newAmplitudeValue(double value)
{
    m_amplitudeValue = value;
    emit amplitudeChanged(value);
}
void ModulationPage::newOffsetValue(double value) { emit offsetChanged(value); }
void ModulationPage::newModulationGainValue(double value) { emit modulationGainChanged(value); }
void ModulationPage::newSampleRateValue(double value)
{
    m_sampleRateValue = value;
    emit sampleRateChanged(value);
}

void ModulationPage::refuseImport(const QString& text)
{
    // A warning box, modal to the page, titled like the import button.
    QMessageBox::warning(this, tr("Import CSV file"), text);
}

void ModulationPage::openCSVFileDialog()
{
    // exec runs a nested event loop in which the page could be deleted; the QPointer then turns
    // null and the check below returns before any member is touched.
    QPointer<ModulationPage> self(this);
    // The dialog has no parent; all its results are read before deleteLater, which deletes it only
    // once control is back in the event loop.
    auto* dialog = new CSVFileDialog(nullptr);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QString path = dialog->fileName();
    const QChar separator = CSVFileDialog::separatorOf(dialog->separatorId());
    dialog->deleteLater();
    // Nothing happens when the page is gone, the dialog was cancelled, or no file was chosen.
    if (!self || !accepted || path.isEmpty())
        return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuseImport(tr("The file %1 cannot be opened: %2").arg(path, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QVector<qint16> parsed;
    int badPosition = 0;
    QString badPiece;
    // On failure, parseSamples reports the position and text of the bad piece, and both go into
    // the warning.
    if (!CSVFileDialog::parseSamples(bytes, separator, &parsed, &badPosition, &badPiece)) {
        refuseImport(tr("Value %1 (\"%2\") is not a whole number from -32768 to 32767; nothing was imported.")
                         .arg(badPosition)
                         .arg(badPiece));
        return;
    }
    // The store is replaced only here, once the whole file has parsed; any failure above leaves
    // the old samples in place.
    m_samples = parsed;
    emit customDataChanged(m_samples.size(), m_samples.data());
}
