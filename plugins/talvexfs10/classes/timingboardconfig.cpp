/*
 * Lays value fields, a check box and radio groups over an SVG drawing of a timing board, inside a
 * scroll area. TimingBoardSvgView loads the template into a scene with a 10-unit margin.
 * TimingBoardConfig creates every entry widget as a child of that view and places each one with
 * placeAt, turning template coordinates into view pixels. TimingBoardLineEdit keeps its last
 * accepted int or double next to the validator for its range. It commits on Return, on
 * editingFinished or on losing focus, and emits only when the value changes.
 */
#include "timingboardconfig.h"

#include <QCheckBox>
#include <QDebug>
#include <QDoubleValidator>
#include <QEvent>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The view checks that this resource exists before loading it; without it the scene stays empty.
const char kTemplate[] = ":/TimingBoardResources/resources/Talvex_FS10_Timing_Board_QtTemplate.svg";
const char kCaptionStyle[] = "QLabel { color: #87212E; font-weight: bold; }";
const char kFieldStyle[] = "QLineEdit {color: #fff;border-radius: 5px;background-color: #87212E;padding: 5px;}";
const char kCheckBoxStyle[] =
    "QCheckBox { font-weight: bold; color: #87212E; }QCheckBox::indicator {width: 15px;height: 15px;border: 2px "
    "solid #87212E;border-radius: 5px;background-color: #fff;}QCheckBox::indicator:checked, "
    "QCheckBox::indicator:checked:hover, QCheckBox::indicator:checked:pressed {background-color: "
    "#87212E;}QCheckBox::indicator:unchecked {background-color: "
    "#ffffff;}QCheckBox::indicator:unchecked:hover,QCheckBox::indicator:unchecked:pressed {background-color: "
    "#ddd;}QCheckBox::indicator:checked:focus, QCheckBox::indicator:unchecked:focus {outline: none;}";
const char kRadioStyle[] = "QRadioButton {}QRadioButton::indicator {}QRadioButton::indicator::unchecked "
                           "{}QRadioButton::indicator::unchecked:hover {}QRadioButton::indicator::checked {}";

} // namespace

// Registers the compiled resources so the template path resolves. It is a free function because
// Q_INIT_RESOURCE cannot be used inside a namespace.
static void initTimingBoardResources()
{
    Q_INIT_RESOURCE(timingboardresources);
}

AbstractTimingBoardWidget::AbstractTimingBoardWidget(QWidget* parent)
    : QWidget(parent)
{
}

// Works from sizeHint rather than the current size, since the widget is placed before any layout
// or show. Right takes precedence over HCenter and Bottom over VCenter; with no horizontal flag, x
// is the left edge. Example: with a hint of 254x30 and AlignRight|AlignVCenter at (300,119), the
// top-left goes to (46,104).
void AbstractTimingBoardWidget::placeAt(int x, int y, Qt::Alignment anchor)
{
    const QSize size = sizeHint();
    if (anchor & Qt::AlignRight)
        x -= size.width();
    else if (anchor & Qt::AlignHCenter)
        x -= size.width() / 2;
    if (anchor & Qt::AlignBottom)
        y -= size.height();
    else if (anchor & Qt::AlignVCenter)
        y -= size.height() / 2;
    move(x, y);
}

// ---- Value field ------------------------------------------------------------------------------

TimingBoardLineEdit::TimingBoardLineEdit(QWidget* parent, QString caption, QString text, bool captionFirst)
    : AbstractTimingBoardWidget(parent)
{
    m_caption = new QLabel(caption, this);
    // Fixed widths keep the size hint, and so the anchored position, independent of the caption's
    // text length.
    m_caption->setFixedWidth(200);
    m_caption->setStyleSheet(QLatin1String(kCaptionStyle));
    m_field = new QLineEdit(text, this);
    m_field->setFixedWidth(50);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setStyleSheet(QLatin1String(kFieldStyle));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The caption is aligned toward the field: right-aligned when it comes first, left-aligned
    // when it follows.
    if (captionFirst) {
        m_caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(m_caption);
        layout->addWidget(m_field);
    } else {
        m_caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(m_field);
        layout->addWidget(m_caption);
    }
    // QLineEdit emits editingFinished only for Acceptable text, so it covers only valid commits.
    // Return also clears focus, and the resulting FocusOut runs a second commit that finds the
    // value unchanged and emits nothing.
    connect(m_field, &QLineEdit::editingFinished, this, &TimingBoardLineEdit::slotEditingFinished);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_field->clearFocus(); });
    // textEdited fires only on user typing, not on setText, so the rewrite in slotEditingFinished
    // does not pop the tooltip.
    connect(m_field, &QLineEdit::textEdited, this, &TimingBoardLineEdit::slotTextChanged);
    // The focus-out filter makes rejected or intermediate text get replaced when the user leaves
    // the field, which editingFinished alone would not do.
    m_field->installEventFilter(this);
}

// Leaves at most one validator set. Which one is set decides the branch taken by slotTextChanged
// and slotEditingFinished. deleteLater defers destruction, and the field's pointer is cleared
// below before the event loop deletes the object.
void TimingBoardLineEdit::dropValidators()
{
    for (QValidator* v : {static_cast<QValidator*>(m_intValidator), static_cast<QValidator*>(m_doubleValidator)}) {
        if (v)
            v->deleteLater();
    }
    m_intValidator = nullptr;
    m_doubleValidator = nullptr;
    m_field->setValidator(nullptr);
}

// The current text becomes the last accepted value if it parses as a base-10 int, even when it
// lies outside the new range; otherwise the previous value stays (0 at first). Example: "4095"
// with range 0–4095 gives 4095.
void TimingBoardLineEdit::setIntRange(int min, int max)
{
    dropValidators();
    m_intValidator = new QIntValidator(min, max, this);
    m_field->setValidator(m_intValidator);
    bool ok = false;
    const int value = m_field->text().toInt(&ok, 10);
    if (ok)
        m_intValue = value;
}

// Example: "1.000" parses to 1.0, so the first commit compares against 1.0. Unparsable text keeps
// the previous value.
void TimingBoardLineEdit::setDoubleRange(double min, double max, int decimals)
{
    dropValidators();
    m_doubleValidator = new QDoubleValidator(min, max, decimals, this);
    m_field->setValidator(m_doubleValidator);
    bool ok = false;
    const double value = m_field->text().toDouble(&ok);
    if (ok)
        m_doubleValue = value;
}

// Runs on every keystroke and sets the range both as the field's tooltip and as an immediate popup
// 10 px below its top-left. 'g' formatting shows 0.5 and 10.0 as "0.5" and "10". Without a
// validator the tip is empty, and QToolTip hides any open tooltip when given empty text.
void TimingBoardLineEdit::slotTextChanged(QString)
{
    QString tip;
    if (m_intValidator)
        tip = QStringLiteral("Valid range: %1 - %2").arg(m_intValidator->bottom()).arg(m_intValidator->top());
    else if (m_doubleValidator)
        tip = QStringLiteral("Valid range: %1 - %2")
                  .arg(QString::number(m_doubleValidator->bottom(), 'g'))
                  .arg(QString::number(m_doubleValidator->top(), 'g'));
    m_field->setToolTip(tip);
    QToolTip::showText(m_field->mapToGlobal(QPoint(0, 10)), tip, m_field);
}

// A value is taken only if the validator rates the whole text Acceptable and it parses. It is
// emitted only when it differs from the stored value. In either case the field is rewritten from
// the stored value, so rejected text disappears. Example with range 0.5–10: typing "12" is not
// Acceptable, so 1.0 stays and the field shows "1". A field with no validator is left untouched
// and never emits.
void TimingBoardLineEdit::slotEditingFinished()
{
    QString text = m_field->text();
    int pos = 0;
    if (m_doubleValidator) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (m_doubleValidator->validate(text, pos) == QValidator::Acceptable && ok) {
            if (value != m_doubleValue)
                emit sigNewDoubleValue(value);
            m_doubleValue = value;
        }
        m_field->setText(QString::number(m_doubleValue, 'g', m_doubleValidator->decimals()));
    } else if (m_intValidator) {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (m_intValidator->validate(text, pos) == QValidator::Acceptable && ok) {
            if (value != m_intValue)
                emit sigNewIntValue(value);
            m_intValue = value;
        }
        m_field->setText(QString::number(m_intValue));
    }
}

// Every FocusOut of the line edit commits, including the one caused by clearFocus after Return.
// The event is passed on, not consumed.
bool TimingBoardLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched))
        slotEditingFinished();
    return AbstractTimingBoardWidget::eventFilter(watched, event);
}

// ---- Check box and radio groups ---------------------------------------------------------------

TimingBoardCheckBox::TimingBoardCheckBox(QString text, QWidget* parent, bool indicatorFirst)
    : AbstractTimingBoardWidget(parent)
{
    m_box = new QCheckBox(text, this);
    // RightToLeft puts the indicator after the text.
    m_box->setLayoutDirection(indicatorFirst ? Qt::LeftToRight : Qt::RightToLeft);
    m_box->setStyleSheet(QLatin1String(kCheckBoxStyle));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
}

TimingBoardRadioGroup::TimingBoardRadioGroup(QWidget* parent, QStringList captions)
    : AbstractTimingBoardWidget(parent)
{
    // The button group makes the buttons exclusive, and the first one is checked so the group
    // starts with a selection. An empty caption list leaves no buttons and nothing checked.
    m_group.setExclusive(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (const QString& caption : captions) {
        auto* button = new QRadioButton(caption, this);
        m_buttons.append(button);
        m_group.addButton(button);
        m_layout->addWidget(button);
    }
    if (!m_buttons.isEmpty())
        m_buttons.first()->setChecked(true);
    setStyleSheet(QLatin1String(kRadioStyle));
}

// Builds count empty captions. Example: count 2 gives two radio buttons without text.
TimingBoardRadioGroup::TimingBoardRadioGroup(QWidget* parent, int count)
    : TimingBoardRadioGroup(parent, QVector<QString>(count).toList())
{
}

// ---- Drawing and editor -----------------------------------------------------------------------

TimingBoardSvgView::TimingBoardSvgView(QWidget* parent)
    : QGraphicsView(parent)
{
    // The resources must be registered before QFile::exists can see the template path.
    initTimingBoardResources();
    m_scene = new QGraphicsScene(this);
    setScene(m_scene);
    // With the template missing, m_item stays null and the empty view still serves as parent for
    // the overlaid widgets.
    if (!QFile::exists(QLatin1String(kTemplate))) {
        qDebug() << "SVG template not found: " << kTemplate;
        return;
    }
    m_item = new QGraphicsSvgItem(QLatin1String(kTemplate));
    m_scene->clear();
    resetTransform();
    m_item->setFlags(QGraphicsItem::ItemClipsToShape);
    m_item->setCacheMode(QGraphicsItem::NoCache);
    m_item->setZValue(0);
    m_scene->addItem(m_item);
    // The scene rect is the drawing's bounds grown by 10 on every side, which is the margin that
    // TimingBoardConfig adds to template coordinates.
    m_scene->setSceneRect(m_item->boundingRect().adjusted(-10, -10, 10, 10));
}

TimingBoardConfig::TimingBoardConfig(QWidget* parent)
    : QScrollArea(parent)
{
    // Keeps the drawing centred horizontally and at the top when it is smaller than the viewport.
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* drawing = new TimingBoardSvgView(this);
    drawing->setObjectName(QStringLiteral("timingBoardDrawing"));
    // The overlaid widgets are children of the view widget, not items of the scene, so their
    // positions are view pixels and must include the frame.
    const int f = drawing->frameWidth();
    // Template point (X, Y) lies at view pixel (X + 10 + f, Y + 10 + f).
    const auto at = [f](AbstractTimingBoardWidget* w, int x, int y, Qt::Alignment anchor) {
        w->placeAt(x + 10 + f, y + 10 + f, anchor);
    };
    const auto field = [drawing](const char* caption, const char* text, bool captionFirst, int number) {
        auto* w = new TimingBoardLineEdit(drawing, QLatin1String(caption), QLatin1String(text), captionFirst);
        w->setObjectName(QStringLiteral("timingField%1").arg(number));
        return w;
    };

    // The check box takes object name timingField1, so the numbers name drawing entries, not only
    // line edits. The radio groups get no object name.
    auto* gate = new TimingBoardCheckBox(QStringLiteral("Gate Input Enable"), drawing, true);
    gate->setObjectName(QStringLiteral("timingField1"));
    at(gate, 115, 55, Qt::AlignLeft | Qt::AlignBottom);

    TimingBoardLineEdit* amplitude = field("Amplitude Control", "4095", true, 2);
    // Only amplitude, pulse repetition rate and burst count get ranges. The other fields have no
    // validator: their text is free and they never emit a value.
    amplitude->setIntRange(0, 4095);
    // Example: at() turns (300,119) into (310+f,129+f), and the right-centre anchor then puts the
    // field's right edge on that x.
    at(amplitude, 300, 119, Qt::AlignRight | Qt::AlignVCenter);

    auto* first = new TimingBoardRadioGroup(drawing, 2);
    first->buttonLayout()->setSpacing(20);
    at(first, 350, 140, Qt::AlignCenter);

    TimingBoardLineEdit* prr = field("Pulse Repetition Rate (MHz)", "1.000", false, 4);
    prr->setDoubleRange(0.5, 10.0, 3);
    at(prr, 565, 434, Qt::AlignLeft | Qt::AlignTop);
    TimingBoardLineEdit* burst = field("Number of Burst Pulses", "3", false, 5);
    burst->setIntRange(0, 60);
    at(burst, 565, 491, Qt::AlignLeft | Qt::AlignBottom);
    // No pointer is kept to these fields; they can be found only among the drawing's children by
    // object name.
    at(field("Pulse Repetition Rate (kHz)", "100", false, 6), 955, 31, Qt::AlignLeft | Qt::AlignTop);
    at(field("Number of Burst Pulses", "3", false, 7), 955, 88, Qt::AlignLeft | Qt::AlignBottom);

    auto* second = new TimingBoardRadioGroup(drawing, 2);
    second->buttonLayout()->setSpacing(40);
    at(second, 630, 167, Qt::AlignCenter);
    auto* third = new TimingBoardRadioGroup(drawing, 3);
    third->buttonLayout()->setSpacing(35);
    at(third, 983, 380, Qt::AlignCenter);

    at(field("Coarse Delay", "10", true, 10), 855, 355, Qt::AlignRight | Qt::AlignBottom);
    at(field("Coarse Delay", "35", true, 11), 855, 415, Qt::AlignRight | Qt::AlignBottom);
    at(field("Fine Delay", "3", false, 12), 1022, 355, Qt::AlignLeft | Qt::AlignBottom);

    // Only the amplitude field's value is connected, and only to a debug print. Because amplitude
    // is the context object, the connection ends with it. DirectConnection runs the lambda inside
    // the emit.
    connect(amplitude, &TimingBoardLineEdit::sigNewIntValue, amplitude,
            [](int value) { qDebug() << "New Amp Control value: " << value; }, Qt::DirectConnection);
    // The scroll area takes the drawing, with all its overlaid children, as its widget and
    // reparents it.
    setWidget(drawing);
}
