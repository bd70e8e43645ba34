/*
 * Draws a pulse timing diagram from the settings that the slots change: gate, trigger and output
 * rows, plus a system pulse spacing section when more than one output pulse can occur and a
 * sub-pulses section in burst mode. Each paint rebuilds everything. layoutFor stacks the rows
 * according to the text height, and simulate steps every generator across each pixel column,
 * collecting polyline points and transition columns. The output generator reads the state of the
 * gate and trigger generators at the same column, so they must step first. Painting ends by fixing
 * the widget's height to the layout's height.
 */
#include "pulsetimingdiagram.h"

#include <QVariant>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

namespace {

const QColor WaveColour(145, 11, 38);
const QColor MarkerColour(18, 68, 71);

QFont titleFont()
{
    QFont font(QStringLiteral("Calibri"), 10);
    font.setWeight(75);
    return font;
}

QFont captionFont()
{
    return QFont(QStringLiteral("Calibri"), 10);
}

// A filled arrow head with its tip at (x, y), pointing right (or left) along the line, with a
// 16-pixel shaft behind the tip.
void drawArrow(QPainter* painter, int x, int y, bool pointsRight)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::black);
    // The head's base lies 8 pixels behind the tip and the shaft reaches 16 pixels back, so an
    // arrow pointing right at x covers x-16 to x.
    const int back = pointsRight ? -8 : 8;
    const QPoint head[3] = {QPoint(x, y), QPoint(x + back, y - 3), QPoint(x + back, y + 3)};
    painter->drawPolygon(head, 3);
    painter->drawLine(x, y, x + (pointsRight ? -16 : 16), y);
    painter->restore();
}

void drawLabel(QPainter* painter, const QString& text, int x, int y, bool above)
{
    const QRect bounds = painter->fontMetrics().tightBoundingRect(text);
    // Above the line, the baseline sits one text height over y; otherwise the text is centred on
    // y.
    const int baseline = above ? y - bounds.height() : y + bounds.height() / 2;
    painter->setPen(Qt::black);
    painter->drawText(x - bounds.width() / 2, baseline, text);
}

} // namespace

// --- generators -----------------------------------------------------------------------------

PulseTimingDiagram::PulseGenerator::PulseGenerator(const QRect& r, int columns, const QString& text)
    : rect(r)
    , label(text)
    , m_columns(columns)
{
}

void PulseTimingDiagram::PulseGenerator::step(int x)
{
    const int px = rect.left() + x;
    // State 0 is the state before the first step, and the first column starts the line at level 1.
    if (state == 0) {
        points.append(QPoint(px, levelOf(1)));
        state = 1;
    }
    const int n = next(x);
    const bool last = x == m_columns - 1;
    // When nothing changes, a point is added only at the last column to close the line; runs of
    // the same state need no points in between.
    if (n == state) {
        if (last)
            points.append(QPoint(px, levelOf(state)));
        return;
    }
    transitions.append(x);
    // Result 3 is a one-column spike from level 1 to level 2 and back, and the state does not
    // change.
    if (n == 3) {
        points.append(QPoint(px, levelOf(1)));
        points.append(QPoint(px, levelOf(2)));
        points.append(QPoint(px, levelOf(1)));
        return;
    }
    // A level change adds a vertical edge at this column, but at the last column only the old
    // level's point is added. With 10 columns and edges at 40 and 90 percent, the points as
    // (column, level) are (0,1), (3,1), (3,2), (8,2), (8,1) and (9,1).
    points.append(QPoint(px, levelOf(state)));
    if (!last)
        points.append(QPoint(px, levelOf(n)));
    state = n;
}

void PulseTimingDiagram::PulseGenerator::draw(QPainter* painter)
{
    painter->setPen(QPen(WaveColour, 1, Qt::SolidLine));
    painter->drawPolyline(QPolygon(points.toVector()));
    const int n = transitions.size();
    // The label needs at least two transitions and is placed between the middle two: transitions 0
    // and 1 out of two, or 1 and 2 out of four.
    if (label.isEmpty() || n < 2)
        return;
    const int a = rect.left() + transitions.at(n / 2 - 1);
    const int b = rect.left() + transitions.at(n / 2);
    const int d = b - a;
    // For spans up to 99 pixels, the arrows sit outside the span 10 pixels above the row, pointing
    // inward, with the label above them. Wider spans get arrows inside the span on the row's top
    // edge, pointing outward, with the label centred on that line.
    if (d <= 99) {
        const int y = rect.top() - 10;
        drawArrow(painter, a, y, true);
        drawArrow(painter, b, y, false);
        drawLabel(painter, label, a + d / 2, y, true);
    } else {
        const int y = rect.top();
        drawArrow(painter, a, y, false);
        drawArrow(painter, b, y, true);
        drawLabel(painter, label, a + d / 2, y, false);
    }
}

PulseTimingDiagram::InputPulseGenerator::InputPulseGenerator(const QList<int>& e, const QRect& r, int columns,
                                                             bool isPeriodic, const QString& text)
    : PulseGenerator(r, columns, text)
    , edges(e)
    , periodic(isPeriodic)
{
}

int PulseTimingDiagram::InputPulseGenerator::next(int x)
{
    if (nextEdge >= edges.size())
        return state;
    // Edges are percentages of the width turned into columns: with 276 columns, 40 percent gives
    // column 109.
    const int edgeColumn = m_columns * edges.at(nextEdge) / 100 - 1;
    if (x < edgeColumn)
        return state;
    ++nextEdge;
    // A periodic row spikes at each edge; otherwise each edge switches between levels 1 and 2.
    if (periodic)
        return 3;
    return state == 1 ? 2 : 1;
}

PulseTimingDiagram::OutputPulseGenerator::OutputPulseGenerator(
    const QRect& r, int columns, int pulseSpacing, int delay, int maximum, bool ellipse, int marker,
    Input gate, PulseGenerator* gateGenerator, Input trigger, PulseGenerator* triggerGenerator, const QString& text)
    : PulseGenerator(r, columns, text)
    , spacing(pulseSpacing)
    , startDelay(delay)
    , maxPulses(maximum)
    , drawEllipse(ellipse)
    , markerWidth(marker)
    , gateInput(gate)
    , gateRow(gateGenerator)
    , triggerInput(trigger)
    , triggerRow(triggerGenerator)
{
}

bool PulseTimingDiagram::OutputPulseGenerator::blocks(Input input, const PulseGenerator* row) const
{
    if (!row)
        return false;
    // A level input blocks whenever its row is not at level 2. An edge input blocks only until the
    // first pulse, so the output keeps pulsing after an edge trigger falls.
    const bool applies = input == InputLevel || (input == InputEdge && pulseCount < 1);
    return applies && row->state != 2;
}

int PulseTimingDiagram::OutputPulseGenerator::next(int x)
{
    if (!blocks(gateInput, gateRow) && !blocks(triggerInput, triggerRow)) {
        // enabledChanged is true only on the column where blocking ends or, further down, where it
        // starts; simulate draws its markers at those columns.
        enabledChanged = !enabled;
        enabled = true;
        // Pulses stay at least spacing columns apart, and this check comes before the delay
        // countdown.
        if (x < lastPulseColumn + spacing)
            return state;
        // delayCounter -1 means the delay has not started; with startDelay 2, the columns after
        // release go wait, wait, pulse.
        if (delayCounter < 0) {
            delayCounter = startDelay;
            if (startDelay > 0) {
                delayCounter = startDelay - 1;
                return state;
            }
        } else if (delayCounter > 0) {
            --delayCounter;
            return state;
        }
        // Once maxPulses spikes are out, the output stays quiet until it is blocked and released
        // again.
        if (pulseCount >= maxPulses)
            return state;
        lastPulseColumn = x;
        ++pulseCount;
        return 3;
    }
    enabledChanged = enabled;
    enabled = false;
    // Blocking resets the count and the delay. lastPulseColumn moves up in steps of spacing, so
    // the spacing still applies to the first pulse after release.
    pulseCount = 0;
    delayCounter = -1;
    if (x >= lastPulseColumn + spacing)
        lastPulseColumn = x;
    return state;
}

void PulseTimingDiagram::OutputPulseGenerator::draw(QPainter* painter)
{
    PulseGenerator::draw(painter);
    // Markers are triangles whose base, markerWidth wide, lies on the row's bottom and whose apex
    // is at its top, one for each pulse; in simulate only the sub-pulse row gets a nonzero width.
    if (markerWidth >= 1) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(WaveColour);
        painter->setBrush(WaveColour);
        for (int column : qAsConst(transitions)) {
            const int x = rect.left() + column;
            const QPoint corners[3] = {QPoint(x - markerWidth / 2, rect.bottom()), QPoint(x, rect.top()),
                                       QPoint(x + markerWidth / 2, rect.bottom())};
            painter->drawPolygon(corners, 3);
        }
        painter->restore();
    }
    // Two spikes give one start point plus three points each, so more than 6 points. The ellipse
    // encloses the first two pulses with half a spacing to spare and is kept in ellipseRect for
    // paintEvent.
    if (drawEllipse && points.size() > 6 && transitions.size() >= 2) {
        const int h = spacing / 2;
        const int x1 = rect.left() + transitions.at(0);
        const int x2 = rect.left() + transitions.at(1);
        ellipseRect = QRect(QPoint(x1 - h, rect.top() - h), QPoint(x2 + h - 1, rect.bottom() + h - 1));
        painter->setPen(QPen(MarkerColour, 2, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(ellipseRect);
    } else {
        // A null ellipseRect tells paintEvent not to draw the connecting lines.
        ellipseRect = QRect();
    }
}

// --- simulation and layout ------------------------------------------------------------------

int PulseTimingDiagram::effectiveMaxPulses(const Settings& settings)
{
    // Without a trigger, the number of output pulses is not limited.
    return settings.trigger != InputOff ? settings.maxPulses : INT_MAX;
}

bool PulseTimingDiagram::spacingSectionShown(const Settings& settings)
{
    return effectiveMaxPulses(settings) > 1;
}

bool PulseTimingDiagram::subPulsesSectionShown(const Settings& settings)
{
    return settings.burstModeOn && settings.burstPulseCount > 0;
}

PulseTimingDiagram::Layout PulseTimingDiagram::layoutFor(const Settings& settings, int width, int t)
{
    Layout l;
    l.width = width;
    l.textHeight = t;
    l.left = 12;
    l.right = width - 13;
    // Each row is a caption followed by the row t lower, with 2t+40 pixels from one row's top to
    // the next caption. With t = 10, the gate, trigger and output rows start at 62, 132 and 202
    // and the timing frame ends at 251. paintEvent repeats these caption offsets, so both must
    // change together.
    const int gateCaption = 4 * t + 12;
    l.gateTop = gateCaption + t;
    const int triggerCaption = l.gateTop + 2 * t + 40;
    l.triggerTop = triggerCaption + t;
    const int outputCaption = l.triggerTop + 2 * t + 40;
    l.outputTop = outputCaption + t;
    l.timingFrameBottom = l.outputTop + t + 39;
    int lastBottom = l.timingFrameBottom;
    if (spacingSectionShown(settings)) {
        // Each optional section starts t below the previous frame and adds a title, a row and a
        // frame end; with t = 10, a spacing section after the timing frame runs from 262 to 341.
        l.spacingFrameTop = lastBottom + 1 + t;
        l.spacingTitleY = l.spacingFrameTop + 2 * t;
        l.spacingTop = l.spacingTitleY + t;
        l.spacingFrameBottom = l.spacingTop + t + 39;
        lastBottom = l.spacingFrameBottom;
    }
    if (subPulsesSectionShown(settings)) {
        l.subFrameTop = lastBottom + 1 + t;
        l.subTitleY = l.subFrameTop + 2 * t;
        l.subTop = l.subTitleY + t;
        l.subFrameBottom = l.subTop + t + 39;
        lastBottom = l.subFrameBottom;
    }
    // The height leaves 3t below the last frame; with t = 10 and only the spacing section shown,
    // the height is 372.
    l.height = lastBottom + 1 + 3 * t;
    return l;
}

PulseTimingDiagram::Simulation PulseTimingDiagram::simulate(const Settings& settings, int width, int textHeight)
{
    Simulation sim;
    sim.layout = layoutFor(settings, width, textHeight);
    sim.spacingShown = spacingSectionShown(settings);
    sim.subPulsesShown = subPulsesSectionShown(settings);
    const Layout& l = sim.layout;
    const int columns = l.columns();
    // One fortieth of the columns serves as the output's pulse spacing, as its start delay and as
    // the sub-pulse spacing.
    const int s = columns / 40;

    QList<int> gateEdges;
    QList<int> triggerEdges;
    const bool gateOn = settings.gate != InputOff;
    // Edge lists are the percentages of the width at which a row switches level. With both inputs
    // on, the gate rises at 40 and stays up, and the first trigger window or pulse falls before
    // that.
    if (!gateOn) {
        if (settings.trigger == 1)
            triggerEdges = {40, 90};
        else if (settings.trigger == 2)
            triggerEdges = {40, 45};
    } else if (settings.trigger == InputOff) {
        gateEdges = {40, 90};
    } else {
        gateEdges = {40};
        if (settings.trigger == 1)
            triggerEdges = {10, 25, 45, 90};
        else if (settings.trigger == 2)
            triggerEdges = {10, 15, 45, 50};
    }

    sim.gate.reset(new InputPulseGenerator(gateEdges, l.row(l.gateTop), columns, false));
    sim.trigger.reset(new InputPulseGenerator(triggerEdges, l.row(l.triggerTop), columns, false));
    sim.output.reset(new OutputPulseGenerator(l.row(l.outputTop), columns, s, s, effectiveMaxPulses(settings), true, 0,
                                              settings.gate, sim.gate.get(), settings.trigger, sim.trigger.get()));
    if (sim.spacingShown)
        sim.spacing.reset(new InputPulseGenerator({10, 90}, l.row(l.spacingTop), columns, true,
                                                  settings.systemPulseSpacingLabel));
    if (sim.subPulsesShown)
        sim.subPulses.reset(new OutputPulseGenerator(l.row(l.subTop), columns, s,
                                                     (columns - s * settings.burstPulseCount) / 2,
                                                     settings.burstPulseCount, false, s, InputOff, nullptr,
                                                     InputOff, nullptr, settings.subPulsesLabel));

    // Gate and trigger step before the output in each column because blocks reads their state.
    for (int x = 0; x < columns; ++x) {
        sim.gate->step(x);
        sim.trigger->step(x);
        sim.output->step(x);
        // Column 0 is skipped because the first step may flip enabled from its starting value
        // without a real edge.
        if (sim.output->enabledChanged && x > 0)
            sim.markerColumns.append(x);
        if (sim.spacing)
            sim.spacing->step(x);
        if (sim.subPulses)
            sim.subPulses->step(x);
    }
    return sim;
}

// --- widget ---------------------------------------------------------------------------------

PulseTimingDiagram::PulseTimingDiagram(QWidget* parent)
    : QWidget(parent)
{
    // The height is only a starting value; paintEvent sets it to the layout's height.
    setContentsMargins(10, 10, 10, 10);
    setFixedWidth(300);
    setFixedHeight(400);
}

void PulseTimingDiagram::slotSetGate(PulseTimingDiagram::Input gate)
{
    m_settings.gate = gate;
    // repaint paints at once, and each paint reruns the whole simulation.
    repaint();
}

void PulseTimingDiagram::slotSetTrigger(PulseTimingDiagram::Input trigger)
{
    m_settings.trigger = trigger;
    repaint();
}

void PulseTimingDiagram::slotSetMaxPulses(int maxPulses)
{
    m_settings.maxPulses = maxPulses;
    repaint();
}

void PulseTimingDiagram::slotSetBurstModeOn(bool burstModeOn)
{
    m_settings.burstModeOn = burstModeOn;
    repaint();
}

void PulseTimingDiagram::slotSetBurstPulseCount(int burstPulseCount)
{
    m_settings.burstPulseCount = burstPulseCount;
    repaint();
}

void PulseTimingDiagram::slotSystemPulseSpacingLabel(QString label)
{
    m_settings.systemPulseSpacingLabel = label;
    repaint();
}

void PulseTimingDiagram::slotSubPulsesLabel(QString label)
{
    m_settings.subPulsesLabel = label;
    repaint();
}

void PulseTimingDiagram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // Drawing the PE_Widget primitive lets a style sheet background show on this plain widget.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const QFont bold = titleFont();
    // All vertical spacing scales with the tight height of the bold title text.
    const int t = QFontMetrics(bold).tightBoundingRect(QStringLiteral("Timing control")).height();
    Simulation sim = simulate(m_settings, width(), t);
    const Layout& l = sim.layout;

    painter.setPen(Qt::black);
    painter.setFont(bold);
    painter.drawText(14, t + 12, QStringLiteral("Timing control"));
    painter.setFont(captionFont());
    // These caption positions repeat those of layoutFor.
    painter.drawText(20, 4 * t + 12, QStringLiteral("Gate control"));
    painter.drawText(20, l.gateTop + 2 * t + 40, QStringLiteral("Trigger input"));
    painter.drawText(20, l.triggerTop + 2 * t + 40, QStringLiteral("Output pulses"));
    painter.drawRect(QRect(QPoint(10, 10), QPoint(l.width - 11, l.timingFrameBottom)));
    painter.setFont(bold);
    if (sim.spacingShown) {
        painter.setPen(Qt::black);
        painter.drawText(14, l.spacingTitleY, QStringLiteral("System pulse spacing"));
        painter.drawRect(QRect(QPoint(10, l.spacingFrameTop), QPoint(l.width - 11, l.spacingFrameBottom)));
    }
    if (sim.subPulsesShown) {
        painter.setPen(Qt::black);
        painter.drawText(14, l.subTitleY, QStringLiteral("Sub-pulses"));
        painter.drawRect(QRect(QPoint(10, l.subFrameTop), QPoint(l.width - 11, l.subFrameBottom)));
    }

    painter.setPen(QPen(MarkerColour, 1, Qt::DotLine));
    // Dotted lines mark where the output's blocking starts or ends; they run from the gate row
    // down to 39 pixels below the top of the output row.
    for (int column : qAsConst(sim.markerColumns))
        painter.drawLine(l.left + column, l.gateTop, l.left + column, l.outputTop + 39);

    sim.gate->draw(&painter);
    sim.trigger->draw(&painter);
    sim.output->draw(&painter);
    if (sim.spacing) {
        sim.spacing->draw(&painter);
        const QRect& e = sim.output->ellipseRect;
        if (!e.isNull()) {
            painter.setPen(QPen(MarkerColour, 2, Qt::DotLine));
            // Two dotted lines run from the spacing frame's top corners to the bottom middle of
            // the output ellipse, linking the spacing row to those pulses.
            const QPoint line[3] = {QPoint(10, l.spacingFrameTop),
                                    QPoint(e.left() + (e.right() - e.left() + 1) / 2, e.bottom()),
                                    QPoint(l.width - 11, l.spacingFrameTop)};
            painter.drawPolyline(line, 3);
        }
    }
    if (sim.subPulses)
        sim.subPulses->draw(&painter);

    // Fixing the height during a paint leads to another layout and paint; comparing with
    // minimumHeight first stops this from looping once the height matches.
    if (minimumHeight() != l.height)
        setFixedHeight(l.height);
}
