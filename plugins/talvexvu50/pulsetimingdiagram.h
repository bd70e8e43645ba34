#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <climits>
#include <memory>

class QPainter;

// Illustrates how the output pulses follow from the gate, the trigger source, the pulses per
// trigger and the intra-pulse burst. Nothing is measured: every paint simulates a fixed input
// pattern for the chosen modes column by column and draws the resulting waveforms. The
// simulation is plain code (simulate()) that the paint only draws.
class PulseTimingDiagram : public QWidget
{
    Q_OBJECT

public:
    enum Input { InputOff = 0, InputLevel = 1, InputEdge = 2 };
    Q_ENUM(Input)

    // One simulated signal row. Points are in pixels: column x lies at rect.left() + x, the
    // high level at rect.top(), the low level at rect.bottom().
    class PulseGenerator
    {
    public:
        PulseGenerator(const QRect& rect, int columns, const QString& label);
        virtual ~PulseGenerator() = default;

        virtual void draw(QPainter* painter);
        // The state for column x: unchanged, 1 (low), 2 (high) or 3 (a spike at x).
        virtual int next(int x) = 0;
        void step(int x);

        QList<QPoint> points;
        QRect rect;
        int state = 0;
        QList<int> transitions;
        QString label;

    protected:
        int levelOf(int s) const { return s == 2 ? rect.top() : rect.bottom(); }
        int m_columns;
    };

    class InputPulseGenerator : public PulseGenerator
    {
    public:
        InputPulseGenerator(const QList<int>& edges, const QRect& rect, int columns, bool periodic,
                            const QString& label = QString());
        int next(int x) override;

        QList<int> edges; // percent of the row width, increasing
        int nextEdge = 0;
        bool periodic;
    };

    class OutputPulseGenerator : public PulseGenerator
    {
    public:
        OutputPulseGenerator(const QRect& rect, int columns, int spacing, int startDelay, int maxPulses,
                             bool drawEllipse, int markerWidth, Input gateInput, PulseGenerator* gateRow,
                             Input triggerInput, PulseGenerator* triggerRow, const QString& label = QString());
        void draw(QPainter* painter) override;
        int next(int x) override;
        // Columns of the output pulses (the spikes).
        QList<int> pulseColumns() const { return transitions; }

        int spacing;
        int lastPulseColumn = 0;
        int startDelay;
        int delayCounter = -1;
        int pulseCount = 0;
        int maxPulses;
        QRect ellipseRect; // null without an ellipse
        bool drawEllipse;
        int markerWidth;
        Input gateInput;
        PulseGenerator* gateRow;
        Input triggerInput;
        PulseGenerator* triggerRow;
        bool enabled = false;
        bool enabledChanged = false;

    private:
        bool blocks(Input input, const PulseGenerator* row) const;
    };

    // What the diagram shows for one set of inputs.
    struct Settings
    {
        Input gate = InputOff;
        Input trigger = InputOff;
        int maxPulses = 40;
        bool burstModeOn = false;
        int burstPulseCount = 0;
        QString systemPulseSpacingLabel;
        QString subPulsesLabel = QStringLiteral("20 ns");
    };

    // Row positions in pixels for a widget width and the title font's text height.
    struct Layout
    {
        int width = 300;
        int textHeight = 10;
        int left = 12;
        int right = 287;
        int gateTop = 0, triggerTop = 0, outputTop = 0;
        int timingFrameBottom = 0;
        int spacingFrameTop = 0, spacingTitleY = 0, spacingTop = 0, spacingFrameBottom = 0;
        int subFrameTop = 0, subTitleY = 0, subTop = 0, subFrameBottom = 0;
        int height = 0;
        int columns() const { return right - left + 1; }
        QRect row(int top) const { return QRect(QPoint(left, top), QPoint(right, top + 39)); }
    };

    // One paint's simulation, stepped over every column.
    struct Simulation
    {
        Layout layout;
        bool spacingShown = false;
        bool subPulsesShown = false;
        std::unique_ptr<InputPulseGenerator> gate;
        std::unique_ptr<InputPulseGenerator> trigger;
        std::unique_ptr<OutputPulseGenerator> output;
        std::unique_ptr<InputPulseGenerator> spacing;
        std::unique_ptr<OutputPulseGenerator> subPulses;
        QList<int> markerColumns; // where the output became enabled or disabled
    };

    static int effectiveMaxPulses(const Settings& settings);
    static bool spacingSectionShown(const Settings& settings);
    static bool subPulsesSectionShown(const Settings& settings);
    static Layout layoutFor(const Settings& settings, int width, int textHeight);
    static Simulation simulate(const Settings& settings, int width = 300, int textHeight = 10);

    explicit PulseTimingDiagram(QWidget* parent = nullptr);
    const Settings& settings() const { return m_settings; }

public slots:
    void slotSetGate(PulseTimingDiagram::Input gate);
    void slotSetTrigger(PulseTimingDiagram::Input trigger);
    void slotSetMaxPulses(int maxPulses);
    void slotSetBurstModeOn(bool burstModeOn);
    void slotSetBurstPulseCount(int burstPulseCount);
    void slotSystemPulseSpacingLabel(QString label);
    void slotSubPulsesLabel(QString label);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Settings m_settings;
};
