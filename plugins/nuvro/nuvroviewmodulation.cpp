// NuvroView: the two modulation pages and their slots.
#include "nuvroview.h"

#include "modulationpage.h"

#include <QSizePolicy>

namespace {

// Adds the first count entries of kTypes to the page in table order, so the page's signal-type
// index 0 is always Sinusoidal. count must stay between 0 and 4, the table's length. For example,
// count 2 adds Sinusoidal, then Triangle.
void addSignalTypes(ModulationPage* page, int count)
{
    // Each row pairs a label, marked for translation under the "NuvroView" context, with its
    // resource icon path. NuvroView::tr looks the label up under that same context at run time.
    static const char* const kTypes[][2] = {
        {QT_TRANSLATE_NOOP("NuvroView", "Sinusoidal"), ":/images/sine.png"},
        {QT_TRANSLATE_NOOP("NuvroView", "Triangle"), ":/images/triangle.png"},
        {QT_TRANSLATE_NOOP("NuvroView", "Sawtooth"), ":/images/sawPosRamp.png"},
        {QT_TRANSLATE_NOOP("NuvroView", "Inverse sawtooth"), ":/images/sawNegRamp.png"},
    };
    for (int i = 0; i < count; ++i)
        page->addSignalType(NuvroView::tr(kTypes[i][0]), QLatin1String(kTypes[i][1]));
}

} // namespace

// The Nuvro build of the page starts with its Gain slider shown; the wavelength page relays it.
// Its second frequency is not relayed (the page never shows that slider).
QWidget* NuvroView::createWavelengthModulationPage()
{
    auto* page = new ModulationPage(25, nullptr, ModulationPage::Nuvro);
    page->setObjectName(QStringLiteral("wavelengthModulationPage"));
    page->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    page->setHeading(QStringLiteral("Wavelength modulation"));
    // Stored in the base class member so the set and new slots below can reach the page; they
    // dereference it unchecked.
    m_wavelengthModulationPage = page;

    page->enableModulationSource(true);
    // Group adds no source. On Tivmo the page's only source, External, has index 0.
    if (m_kind == Nuvro) {
        page->addSource(tr("Internal"));
        page->addSource(tr("External"));
        page->addSource(tr("Both"));
    } else if (m_kind == Tivmo) {
        page->addSource(tr("External"));
    }
    // Both connections fire on one sourceChanged. Qt calls them in connection order, so the
    // outward signal goes first and the rows are rearranged after it.
    connect(page, &ModulationPage::sourceChanged, this, &NuvroView::wavelengthModulationSourceChanged);
    connect(page, &ModulationPage::sourceChanged, this, &NuvroView::newWavelengthModulationSource);

    page->enableModulationType(true);
    // All four signal types are added here; the amplitude page takes only the first two.
    addSignalTypes(page, 4);
    connect(page, &ModulationPage::signalTypeChanged, this, &NuvroView::wavelengthModulationSignalTypeChanged);

    page->enableModulationCoupling(true);
    page->addCoupling(tr("AC"));
    page->addCoupling(tr("DC"));
    connect(page, &ModulationPage::modulationCouplingChanged, this, &NuvroView::wavelengthModulationCouplingChanged);

    page->enableModulationRange(true);
    page->addModulationRange(tr("Wide"));
    page->addModulationRange(tr("Narrow"));
    connect(page, &ModulationPage::modulationRangeChanged, this, &NuvroView::wavelengthModulationRangeChanged);

    page->enablePhaseCompensation(true);
    page->addPhaseCompensation(tr("Off"));
    page->addPhaseCompensation(tr("On"));
    connect(page, &ModulationPage::phaseCompensationChanged, this,
            &NuvroView::wavelengthModulationPhaseCompensationChanged);

    page->enableSignalOutput(true);
    page->addSignalOutput(tr("Disable"));
    page->addSignalOutput(tr("Enable"));
    connect(page, &ModulationPage::signalOutputChanged, this, &NuvroView::wavelengthSignalOutputChanged);

    page->enableIntegratingIntervalSlider(true);
    connect(page, &ModulationPage::integratingIntervalChanged, this,
            &NuvroView::wavelengthModulationIntegratingChanged);

    page->enableModulationGainSlider(true);
    connect(page, &ModulationPage::modulationGainChanged, this, &NuvroView::wavelengthModulationGainChanged);

    page->enableFrequencySliders(true);
    connect(page, &ModulationPage::frequency0Changed, this, &NuvroView::wavelengthModulationFrequency0Changed);

    // This amplitude slider carries the wavelength modulation level. setWavelengthModulationLevel
    // and setWavelengthModulationLevelRange write to it, and its changes leave as
    // wavelengthModulationLevelChanged.
    page->enableAmplitudeSlider(true);
    page->setAmplitudeTitle(tr("Level"));
    connect(page, &ModulationPage::amplitudeChanged, this, &NuvroView::wavelengthModulationLevelChanged);

    page->enableOffsetSlider(true);
    page->setOffsetTitle(tr("Offset"));
    connect(page, &ModulationPage::offsetChanged, this, &NuvroView::wavelengthModulationOffsetChanged);
    return page;
}

// The amplitude page's Gain slider stays hidden: no extension takes its value. The depth is
// carried by its Offset slider, titled "Level".
QWidget* NuvroView::createAmplitudeModulationPage()
{
    auto* page = new ModulationPage(25, nullptr, ModulationPage::Nuvro);
    page->setObjectName(QStringLiteral("amplitudeModulationPage"));
    page->setHeading(QStringLiteral("Amplitude modulation"));
    page->enableModulationGainSlider(false);
    m_amplitudeModulationPage = page;

    page->enableModulationSource(true);
    page->addSource(tr("Internal"));
    page->addSource(tr("External"));
    connect(page, &ModulationPage::sourceChanged, this, &NuvroView::amplitudeModulationSourceChanged);
    // As on the wavelength page, the relay is connected before the row update, so it runs first.
    connect(page, &ModulationPage::sourceChanged, this, &NuvroView::newAmplitudeModulationSource);

    page->enableModulationType(true);
    // Only Sinusoidal and Triangle are added, so the valid type indexes here are 0 and 1.
    addSignalTypes(page, 2);
    connect(page, &ModulationPage::signalTypeChanged, this, &NuvroView::amplitudeModulationTypeChanged);

    page->enableFrequencySliders(true);
    connect(page, &ModulationPage::frequency0Changed, this, &NuvroView::amplitudeModulationFrequency0Changed);
    // Unlike the wavelength page, this page relays both frequencies.
    connect(page, &ModulationPage::frequency1Changed, this, &NuvroView::amplitudeModulationFrequency1Changed);

    page->enableOffsetSlider(true);
    page->setOffsetTitle(tr("Level"));
    connect(page, &ModulationPage::offsetChanged, this, &NuvroView::amplitudeModulationDepthChanged);
    return page;
}

// ---- Wavelength modulation page ---------------------------------------------------------------

void NuvroView::setWavelengthModulationSource(int index)
{
    m_wavelengthModulationPage->setSource(index);
    // The rows are rearranged by a direct call rather than through the page's sourceChanged, so a
    // source set from outside still shows the rows it uses.
    newWavelengthModulationSource(index);
}

void NuvroView::setWavelengthModulationSignalType(int index)
{
    m_wavelengthModulationPage->setSignalType(index);
}

void NuvroView::setWavelengthSignalOutput(int index)
{
    m_wavelengthModulationPage->setSignalOutput(index);
}

void NuvroView::setWavelengthModulationLevel(double value)
{
    m_wavelengthModulationPage->setAmplitude(value);
}

void NuvroView::setWavelengthModulationLevelRange(double min, double max)
{
    m_wavelengthModulationPage->setAmplitudeRange(min, max);
}

// The rows an internal (0), external (1) or combined (2) source uses; another index changes
// nothing.
void NuvroView::newWavelengthModulationSource(int index)
{
    if (index < 0 || index > 2)
        return;
    // Sources 0 and 2 run the internal generator. Index 1 sets generator to false, which hides the
    // type, frequency and amplitude rows, and hides signal output too. Index 2 shows the generator
    // rows but keeps signal output hidden, so only index 0 shows signal output.
    const bool generator = index != 1;
    ModulationPage* page = m_wavelengthModulationPage;
    page->enableModulationType(generator);
    // Coupling and range stay shown for every accepted source, external included.
    page->enableModulationCoupling(true);
    page->enableModulationRange(true);
    page->enableSignalOutput(index == 0);
    page->enableFrequencySliders(generator);
    page->enableAmplitudeSlider(generator);
}

// ---- Amplitude modulation page ----------------------------------------------------------------

void NuvroView::setAmplitudeModulationSource(int index)
{
    m_amplitudeModulationPage->setSource(index);
    newAmplitudeModulationSource(index);
}

void NuvroView::setAmplitudeModulationType(int index)
{
    m_amplitudeModulationPage->setSignalType(index);
}

// Internal (0) shows the generator's rows, external (1) hides them; another index changes
// nothing.
void NuvroView::newAmplitudeModulationSource(int index)
{
    if (index != 0 && index != 1)
        return;
    // With index 0 the type, frequency and Level (offset) rows are shown; with index 1 all three
    // are hidden, so external modulation hides the depth control too. No other row is touched.
    const bool generator = index == 0;
    m_amplitudeModulationPage->enableModulationType(generator);
    m_amplitudeModulationPage->enableFrequencySliders(generator);
    m_amplitudeModulationPage->enableOffsetSlider(generator);
}
