#pragma once

#include <QVector>
#include <QWidget>

class Button;
class ComboBox;
class ComboSlider;
class ComboSliderScale;
class ComboSliderUnit;
class QLabel;
class SignalGraph;

// The settings page of one modulation channel (wavelength or amplitude) of a laser module: six
// choice lists, seven value sliders, the waveform import button and a signal graph, all hidden
// at first but the heading. The owning view shows the rows its product offers, fills the lists,
// relays the signals and feeds the values read from the device into the slots, none of which
// emits. A waveform imported from a text file stays in the page's sample store until the next
// import.
//
// Object names for the rows: "sourceList", "signalTypeList", "couplingList", "rangeList",
// "phaseCompensationList", "signalOutputList" (their captions end in "Caption" instead of
// "List"), "integratingIntervalSlider", "frequencySlider", "frequency1Slider",
// "amplitudeSlider", "offsetSlider", "modulationGainSlider", "sampleRateSlider",
// "importFileButton", "signalGraph", "heading".
class ModulationPage : public QWidget
{
    Q_OBJECT

public:
    // Which rows a page shows right after construction: none for Feyro; the Gain slider for
    // Nuvro.
    enum Variant { Feyro, Nuvro };

    explicit ModulationPage(int margin, QWidget* parent = nullptr, Variant variant = Feyro);
    ~ModulationPage() override;

    Variant variant() const { return m_variant; }

    void setHeading(const QString& text);
    void addSource(const QString& text);
    void addSignalType(const QString& text, const QString& iconPath);
    void addCoupling(const QString& text);
    void addModulationRange(const QString& text);
    void addPhaseCompensation(const QString& text);
    void addSignalOutput(const QString& text);
    void setAmplitudeTitle(const QString& title);
    void setModulationGainTitle(const QString& title);
    void setOffsetTitle(const QString& title);
    void setIntegratingIntervalTitle(const QString& title);
    int sourceIndex() const;
    int signalTypeIndex() const;

    // The last imported waveform.
    const QVector<short>& samples() const { return m_samples; }

public slots:
    void enableModulationSource(bool enable = true);
    void enableModulationType(bool enable = true);
    void enableModulationCoupling(bool enable = true);
    void enableModulationRange(bool enable = true);
    void enablePhaseCompensation(bool enable = true);
    void enableSignalOutput(bool enable = true);
    void enableIntegratingIntervalSlider(bool enable);
    // The second frequency slider is never shown.
    void enableFrequencySliders(bool enable = true);
    void enableModulationGainSlider(bool enable = true);
    void enableAmplitudeSlider(bool enable = true);
    void enableOffsetSlider(bool enable = true);
    void enableSampleRateSlider(bool enable = true);
    void enableImportFileButton(bool enable = true);
    void enableSignalGraph(bool enable = true);

    void setSource(int index);
    void setSignalType(int index);
    void setCoupling(int index);
    void setModulationRange(int index);
    void setPhaseCompensation(int index);
    void setSignalOutput(int index);
    void setIntegratingInterval(double value);
    // Takes effect at the slider's next refresh.
    void setIntegratingIntervalRange(double min, double max);
    void setFrequency0(double value);
    void setFrequency1(double value);
    void setFrequencyRange(double min, double max);
    void setModulationGain(double value);
    void setModulationGainRange(double min, double max);
    void setAmplitude(double value);
    void setAmplitudeRange(double min, double max);
    void setOffset(double value);
    void setOffsetRange(double min, double max);
    void setSampleRate(double value);
    void setSampleRateRangeHz(double min, double max);
    void addCustomSignalData(QVector<signed short> data, uint index, int length);
    void clearCustomSignalData();

    // Imports a waveform file chosen in a CSVFileDialog. A file that cannot be opened or holds a
    // piece that is not a 16-bit whole number is refused with a warning: the store keeps its
    // samples and nothing is emitted.
    void openCSVFileDialog();

    void newIntegratingValue(double value);
    void newFrequency0Value(double value);
    void newFrequency1Value(double value);
    void newAmplitudeValue(double value);
    void newOffsetValue(double value);
    void newModulationGainValue(double value);
    void newSampleRateValue(double value);

signals:
    void sourceChanged(int index);
    void signalTypeChanged(int index);
    void modulationCouplingChanged(int index);
    void integratingIntervalChanged(double value);
    void modulationRangeChanged(int index);
    void phaseCompensationChanged(int index);
    void signalOutputChanged(int index);
    void frequency0Changed(double value);
    void frequency1Changed(double value);
    void amplitudeChanged(double value);
    void amplitudeScaleChanged(int index);
    void offsetChanged(double value);
    void offsetScaleChanged(int index);
    void modulationGainChanged(double value);
    void integratingIntervalScaleChanged(int index);
    void sampleRateChanged(double value);
    void sampleRateUnitChanged(int index);
    // `size` samples from `data`, inside the page's store; valid until the next import.
    void customDataChanged(int size, short* data);

private:
    struct ChoiceRow
    {
        QLabel* caption = nullptr;
        ComboBox* list = nullptr;
    };
    struct ValueSlider
    {
        ComboSlider* slider = nullptr;
        ComboSliderScale* scale = nullptr;
        ComboSliderUnit* unit = nullptr;
    };

    ChoiceRow makeChoiceRow(const QString& caption, const char* name, const char* relay);
    ValueSlider makeSlider(const QString& title, ComboSliderUnit* unit, const char* name, const char* slot);
    static void showRow(const ChoiceRow& row, bool show);
    static void retitle(const ValueSlider& slider, const QString& title);
    static void setRangeAndShow(const ValueSlider& slider, double min, double max, double value);
    void refuseImport(const QString& text);

    Variant m_variant;
    QLabel* m_heading;
    ChoiceRow m_source;
    ChoiceRow m_signalType;
    ChoiceRow m_coupling;
    ChoiceRow m_range;
    ChoiceRow m_phaseCompensation;
    ChoiceRow m_signalOutput;
    ValueSlider m_integratingInterval;
    ValueSlider m_frequency0;
    ValueSlider m_frequency1;
    ValueSlider m_amplitude;
    ValueSlider m_offset;
    ValueSlider m_gain;
    ValueSlider m_sampleRate;
    Button* m_importButton;
    SignalGraph* m_signalGraph;

    double m_frequency0Value = 0.0;
    double m_frequency1Value = 0.0;
    double m_amplitudeValue = 0.0;
    double m_sampleRateValue = 0.0;
    QVector<short> m_samples;
};
