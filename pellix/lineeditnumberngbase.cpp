#include "lineeditnumberngbase.h"

#include "entrystate.h"
#include "fieldmark.h"
#include "lineeditnumber.h"

#include "marvomainwindow.h"
#include "scalesliderng.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAction>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QChar kInfinitySign(0x221E);

} // namespace

LineEditNumberNGBase::LineEditNumberNGBase(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight);
    setProperty("flat", true);
    setProperty("type", QStringLiteral("label"));

    connect(this, SIGNAL(textEdited(QString)), this, SLOT(textEdited(QString)));

    m_editTimer = new QTimer(this);
    m_editTimer->setSingleShot(true);
    m_editTimer->setInterval(m_editTimeout);
    connect(m_editTimer, &QTimer::timeout, this, &LineEditNumberNGBase::editTimeout);

    m_entry = new EntryState(this, EntryState::OnRefusal::ShowValueInForce, [this](const QString& text) {
        return isAcceptableEntry(text) ? QString() : FieldMark::rangeText(m_minimum, m_maximum, m_valuePrecision);
    });
    m_entry->setStepHoldsReads(true);

    // The pop-up slider: a small frameless tool window without scale that never takes the
    // focus, so the field keeps the keyboard while the user drags it.
    m_popupSlider = new ScaleSliderNG(Qt::Horizontal, ScaleSliderNG::Square, this);
    m_popupSlider->setSliderSize(true, false, true);
    m_popupSlider->setSideMargins(5);
    m_popupSlider->setMinimumWidth(400);
    m_popupSlider->setMaximumWidth(400);
    m_popupSlider->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_popupSlider->setAttribute(Qt::WA_TranslucentBackground);
    m_popupSlider->setValuePrecision(m_valuePrecision);
    m_popupSlider->hide();
    connect(m_popupSlider.data(), &ScaleSliderNG::valueChanging0, this,
            &LineEditNumberNGBase::priPopupSliderValueChanging);
    connect(m_popupSlider.data(), &ScaleSliderNG::valueChanged0, this,
            &LineEditNumberNGBase::priPopupSliderValueChanged);
    m_entry->follow(
        m_popupSlider->hold(), 0, handleField(),
        [this] { return m_popupSlider ? m_popupSlider->value0() : m_curValue; },
        [this] {
            if (m_popupSlider)
                m_popupSlider->setValue0(m_curValue);
            // The field is back at the value in force; whatever followed the handle's moving
            // value is told that value, as after a dropped entry.
            emit valueChanging(publicValue(m_curValue));
        });

    if (MarvoMainWindow* mainWindow = MarvoMainWindow::applicationWindow()) {
        connect(mainWindow, &MarvoMainWindow::sigMainWindowMoved, this, &LineEditNumberNGBase::slotMainWindowMoved);
        connect(mainWindow, &MarvoMainWindow::sigMainWindowResized, this,
                &LineEditNumberNGBase::slotMainWindowResized);
    }

    createIndicatorIcon();
    createPopupSliderButton();

    setRange(100.0, 2000.0, false);
    setCurValue(0.0);
    setEditValue(0.0);
    showValue(m_editText);
}

LineEditNumberNGBase::~LineEditNumberNGBase()
{
    if (m_popupSlider) {
        // The pop-up, a window of its own, goes with the field (a child of it) and tells it nothing
        // more.
        disconnect(m_popupSlider.data(), nullptr, this, nullptr);
        m_popupSlider->deleteLater();
    }
}

QString LineEditNumberNGBase::messagePrefix() const
{
    return QString::fromLatin1(metaObject()->className());
}

bool LineEditNumberNGBase::isEditing() const
{
    return m_editTimer->isActive();
}

// ---------------------------------------------------------------------------------------------
// Values and texts

bool LineEditNumberNGBase::validateValue(double* value) const
{
    const double lo = std::min(m_minimum, m_maximum);
    const double hi = std::max(m_minimum, m_maximum);
    const double v = *value;
    if (lo <= v && v <= hi)
        return true;
    if (v > hi)
        *value = m_infinityEnabled ? std::numeric_limits<double>::infinity() : hi;
    else
        *value = lo; // below the range, or not a number at all
    return false;
}

QString LineEditNumberNGBase::valueToText(double value) const
{
    if (m_infinityEnabled && std::isinf(value))
        return QString(kInfinitySign);
    return QString::number(value, 'f', m_valuePrecision);
}

double LineEditNumberNGBase::publicValue(double value) const
{
    if (m_infinityEnabled && std::isinf(value))
        return value;
    const double scale = std::pow(10.0, m_valuePrecision);
    return std::floor(value * scale + 0.5) / scale;
}

double LineEditNumberNGBase::textToValue(QString text) const
{
    if (m_infinityEnabled
        && (text.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0 || text == QString(kInfinitySign)))
        return std::numeric_limits<double>::infinity();
    const double value = text.toDouble();
    return std::isnan(value) ? 0.0 : value;
}

bool LineEditNumberNGBase::setCurValue(double value)
{
    m_curValue = value;
    validateValue(&m_curValue);
    if (m_popupSlider)
        m_popupSlider->setValue0(m_curValue);
    const QString before = m_valueText;
    m_valueText = valueToText(m_curValue);
    return m_valueText != before;
}

bool LineEditNumberNGBase::setEditValue(double value)
{
    m_editValue = value;
    validateValue(&m_editValue);
    const QString before = m_editText;
    m_editText = valueToText(m_editValue);
    return m_editText != before;
}

void LineEditNumberNGBase::showValue(QString text)
{
    const int cursor = cursorPosition();
    if (!isEnabled() && !m_disabledContent.isEmpty())
        setText(m_disabledContent);
    else
        setText(text);
    setCursorPosition(cursor);
}

void LineEditNumberNGBase::stepEditValue(int steps)
{
    if (m_entry->entryRefused()) {
        acceptEditValue(m_editText); // refused: there is no value to step from
        return;
    }
    const int d = std::max(0, m_editText.length() - cursorPosition());
    const int e = d > m_valuePrecision ? d - 1 : d;
    setEditValue(m_editValue + steps * std::pow(10.0, e) / std::pow(10.0, m_valuePrecision));
    setCurValue(m_editValue);
    // The user's own step: taken at once, whatever entry or refusal came before.
    m_entry->step(m_valueText);
    showValue(m_editText);
    emit valueChanging(publicValue(m_editValue));
    emit valueChanged(m_curValue);
}

bool LineEditNumberNGBase::isAcceptableEntry(const QString& text) const
{
    if (m_infinityEnabled
        && (text.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0 || text == QString(kInfinitySign)))
        return true;
    bool isNumber = false;
    double value = text.toDouble(&isNumber);
    if (!isNumber || std::isnan(value))
        return false;
    // Above the range is plus infinity where infinity is allowed.
    if (m_infinityEnabled && value > std::max(m_minimum, m_maximum))
        return true;
    return FieldMark::fitsShownRange(&value, m_minimum, m_maximum, m_valuePrecision);
}

void LineEditNumberNGBase::showValueInForce()
{
    // The value in force is the one the entry state took last: a read held back while the user
    // was at work, or the user's own value.
    setCurValue(textToValue(m_entry->taken()));
    m_editValue = m_curValue;
    m_editText = m_valueText;
    showValue(m_valueText);
}

void LineEditNumberNGBase::takeHandleValue(double value)
{
    m_editTimer->stop();
    // The number the field shows for the handle's value, within the range and at the precision in
    // force now (either may have changed while the handle was held): the field, the handle and the
    // report give that one number. Beyond the range is plus infinity where infinity is allowed.
    if (!(m_infinityEnabled && value > std::max(m_minimum, m_maximum)))
        value = shownNumberInRange(value, m_minimum, m_maximum, m_valuePrecision);
    setEditValue(value);
    setCurValue(m_editValue);
    // The user's own value: taken at once, whatever was read while the handle was held.
    m_entry->release(m_valueText);
    showValue(m_editText);
}

EntryState::HandleField LineEditNumberNGBase::handleField()
{
    EntryState::HandleField field;
    field.grab = [this] {
        m_editTimer->stop();
        if (m_entry->grab().show)
            showValueInForce();
    };
    field.follow = [this](double value) {
        setEditValue(value);
        m_entry->dragged(m_editText);
        showValue(m_editText);
    };
    field.take = [this](double value) { takeHandleValue(value); };
    field.giveWay = [this] {
        m_editTimer->stop();
        const bool dragged = m_entry->phase() == EntryState::Phase::Dragged;
        m_entry->cancel();
        if (dragged)
            showValueInForce();
    };
    return field;
}

void LineEditNumberNGBase::giveWayToLock()
{
    m_editTimer->stop();
    if (m_entry->lock().show)
        showValueInForce();
}

void LineEditNumberNGBase::showRead()
{
    if (!m_entry->read(m_valueText).show)
        return; // shown when the user's entry gives way
    setEditValue(m_curValue);
    showValue(m_editText);
}

void LineEditNumberNGBase::acceptEditValue(QString text)
{
    m_editTimer->stop();
    if (!isEnabled())
        return; // nothing of the user's to take
    // What is taken is what the field shows (for a change undone, the value in force): a number of
    // the range. Anything else is refused, never brought to the nearer end and sent; the entry
    // state marks the field, which shows the accepted value again, as at the edit time-out.
    const QString shown = QLineEdit::text();
    const EntryState::Outcome outcome = m_entry->commit();
    if (!outcome.send) {
        showValueInForce();
        emit valueChanging(publicValue(m_curValue));
        return;
    }
    // The value shown is taken as the edit value it gave (text), a change undone as the value in
    // force.
    const double value = textToValue(outcome.text == shown ? text : outcome.text);
    if (setEditValue(value))
        emit valueChanging(publicValue(m_editValue));
    showValue(m_editText);
    const bool changed = setCurValue(value);
    m_entry->read(m_valueText); // the value taken, in the field's own form
    if (changed)
        emit valueChanged(publicValue(m_curValue));
}

// ---------------------------------------------------------------------------------------------
// Slots

void LineEditNumberNGBase::setValuePrecision(int digits)
{
    m_valuePrecision = digits;
    if (m_popupSlider)
        m_popupSlider->setValuePrecision(digits);
    setCurValue(m_curValue);
    adjustSize();
}

void LineEditNumberNGBase::setValue(double value)
{
    setCurValue(value);
    showRead();
}

void LineEditNumberNGBase::changeValue(double value)
{
    setValue(value);
    emit valueChanged(publicValue(m_curValue));
}

void LineEditNumberNGBase::setRange(double min, double max, bool ignoreValueChanges)
{
    if (max < min)
        qWarning().noquote() << messagePrefix() + QStringLiteral("::setRange - min:") << min << "max:" << max;
    m_minimum = min;
    m_maximum = max;
    adjustPopupSliderRange();

    if (!validateValue(&m_curValue)) {
        setCurValue(m_curValue);
        showRead();
        if (!ignoreValueChanges)
            emit valueChanged(publicValue(m_curValue));
    }

    if (m_popupSlider) {
        const QSignalBlocker blocker(m_popupSlider.data());
        m_popupSlider->setValue0(m_curValue);
    }
}

void LineEditNumberNGBase::setIntegerDigits(int digits, bool allowShrink)
{
    m_integerDigits = digits;
    m_allowShrink = allowShrink;
    adjustSize();
}

void LineEditNumberNGBase::setDisabledContent(QString content)
{
    m_disabledContent = content;
}

void LineEditNumberNGBase::setEditTimeout(int timeout)
{
    m_editTimeout = timeout;
    m_editTimer->setInterval(timeout);
}

void LineEditNumberNGBase::enableEditTimeout(bool enable)
{
    m_editTimeoutEnabled = enable;
}

void LineEditNumberNGBase::enableInfinity(bool enable)
{
    m_infinityEnabled = enable;
    adjustPopupSliderRange();
}

void LineEditNumberNGBase::popUpSliderEnable(bool enable, bool logarithmic)
{
    m_popupSliderEnabled = enable;
    if (enable) {
        if (m_popupSlider)
            m_popupSlider->setScaleType(logarithmic ? ScaleSliderNG::Square : ScaleSliderNG::Linear);
        addAction(m_popupAction, QLineEdit::TrailingPosition);
    } else {
        removeAction(m_popupAction);
    }
}

void LineEditNumberNGBase::popUpSliderHide()
{
    if (m_popupSliderEnabled && m_popupSlider && m_popupSlider->isVisible())
        m_popupSlider->hide();
}

void LineEditNumberNGBase::setIndicatorIcon(QPixmap pixmap)
{
    if (pixmap.isNull()) {
        removeAction(m_indicatorAction);
        return;
    }
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    m_indicatorAction->setIcon(icon);
    addAction(m_indicatorAction, QLineEdit::LeadingPosition);
}

void LineEditNumberNGBase::slotMainWindowMoved(QPoint /*oldGlobalPos*/, QPoint newGlobalPos)
{
    m_mainWindowGeometry.moveTopLeft(newGlobalPos);
    if (m_popupSlider)
        m_popupSlider->hide();
}

void LineEditNumberNGBase::slotMainWindowResized(QRect globalRect)
{
    m_mainWindowGeometry = globalRect;
    if (m_popupSlider)
        m_popupSlider->hide();
}

void LineEditNumberNGBase::textEdited(QString newText)
{
    qDebug().noquote() << messagePrefix() + QStringLiteral("::textEdited-in") << newText;
    m_entry->changed();
    m_editValue = textToValue(newText);
    setEditValue(m_editValue);
    emit valueChanging(publicValue(m_editValue));
    if (m_editTimeoutEnabled)
        m_editTimer->start();
}

void LineEditNumberNGBase::editTimeout()
{
    m_entry->timedOut();
    showValueInForce();
    emit valueChanging(publicValue(m_curValue));
    selectAll();
}

void LineEditNumberNGBase::priPopupSliderVisibilityChange(bool /*checked*/)
{
    if (!m_popupSlider)
        return;
    if (m_popupSliderEnabled && !m_popupSlider->isVisible()) {
        m_popupSlider->show();
        adjustPopupSliderPosition();
    } else {
        m_popupSlider->hide();
    }
}

void LineEditNumberNGBase::priPopupSliderValueChanging(double value)
{
    qDebug() << "priPopupSliderValueChanging" << value;
    // A held handle's value reaches the field through the drag (handleField); one the program
    // moved is shown here.
    if (!m_popupSlider->isHeld()) {
        setEditValue(value);
        showValue(m_editText);
    }
    validateValue(&value);
    emit valueChanging(publicValue(value));
}

void LineEditNumberNGBase::priPopupSliderValueChanged(double value)
{
    qDebug() << "priPopupSliderValueChanged" << value;
    // The user's act on the pop-up slider was taken when its hold ended (handleField); a value the
    // program settled it at is taken here.
    validateValue(&value);
    if (valueToText(value) != m_valueText)
        takeHandleValue(value);
    emit valueChanged(publicValue(m_curValue));
    selectAll();
}

// ---------------------------------------------------------------------------------------------
// Pop-up slider, icons and width

void LineEditNumberNGBase::adjustPopupSliderRange()
{
    if (!m_popupSlider)
        return;
    double upper = m_maximum;
    if (m_infinityEnabled)
        upper += m_valuePrecision > 0 ? 1.0 / std::pow(10.0, m_valuePrecision) : 1.0;
    const QSignalBlocker blocker(m_popupSlider.data());
    m_popupSlider->setRange(m_minimum, upper, false);
}

void LineEditNumberNGBase::adjustPopupSliderPosition()
{
    if (!m_popupSlider)
        return;
    const QPoint global = mapToGlobal(QPoint(0, 0));
    const QPoint corner = m_mainWindowGeometry.topLeft();
    m_popupOffset.setX(int(global.x() + width() * 0.5 - m_popupSlider->width() * 0.5 - corner.x()));
    m_popupOffset.setY(global.y() + height() + 2 - corner.y());
    if (m_popupSlider->isVisible())
        m_popupSlider->move(corner + m_popupOffset);
}

void LineEditNumberNGBase::createIndicatorIcon()
{
    m_indicatorAction = new QAction(this);
    m_indicatorAction->setText(QString());
    m_indicatorAction->setEnabled(false);
}

void LineEditNumberNGBase::createPopupSliderButton()
{
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/Pellix/images/images/SliderPopupButton16.png")), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap(QStringLiteral(":/Pellix/images/images/SliderPopupButtonHover16.png")), QIcon::Active,
                   QIcon::Off);
    m_popupAction = new QAction(icon, QString(), this);
    m_popupAction->setEnabled(true);
    connect(m_popupAction, &QAction::triggered, this, &LineEditNumberNGBase::priPopupSliderVisibilityChange);
}

void LineEditNumberNGBase::adjustSize()
{
    ensurePolished();
    int n = m_integerDigits;
    n = std::max(n, QString::number(m_minimum, 'f', 0).length());
    n = std::max(n, QString::number(m_maximum, 'f', 0).length());

    QString sample(n + 1, QLatin1Char('0'));
    if (m_valuePrecision > 0)
        sample += QLatin1Char('.') + QString(m_valuePrecision + 1, QLatin1Char('0'));
    else
        sample += QLatin1Char('0');
    if (m_popupSliderEnabled)
        sample += QStringLiteral("00");

    const int width = fontMetrics().horizontalAdvance(sample);
    setMinimumWidth(width);
    if (m_allowShrink)
        setMaximumWidth(width);
}

// ---------------------------------------------------------------------------------------------
// Events

void LineEditNumberNGBase::keyPressEvent(QKeyEvent* event)
{
    if (m_editTimeoutEnabled)
        m_editTimer->start();
    popUpSliderHide();

    // Selecting all as in any line edit.
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_0: case Qt::Key_1: case Qt::Key_2: case Qt::Key_3: case Qt::Key_4:
    case Qt::Key_5: case Qt::Key_6: case Qt::Key_7: case Qt::Key_8: case Qt::Key_9:
    case Qt::Key_Plus: case Qt::Key_Minus: case Qt::Key_Period:
    case Qt::Key_I: case Qt::Key_N: case Qt::Key_F:
    case Qt::Key_Backspace: case Qt::Key_Delete:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Comma: {
        QKeyEvent period(QEvent::KeyPress, Qt::Key_Period, event->modifiers(), QStringLiteral("."), false, 1);
        QLineEdit::keyPressEvent(&period);
        event->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        acceptEditValue(m_editText);
        selectAll();
        event->accept();
        return;
    case Qt::Key_Up:
        stepEditValue(1);
        event->accept();
        return;
    case Qt::Key_Down:
        stepEditValue(-1);
        event->accept();
        return;
    default:
        // Consumed without effect: neither edited nor left for the parent.
        event->accept();
        return;
    }
}

void LineEditNumberNGBase::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
}

void LineEditNumberNGBase::focusOutEvent(QFocusEvent* event)
{
    popUpSliderHide();
    m_entry->focusLost(event->reason(), [this] { leave(); });
    QLineEdit::focusOutEvent(event);
}

void LineEditNumberNGBase::leave()
{
    if (!isEnabled()) {
        giveWayToLock(); // disabled by the program: nothing of the user's is taken
        return;
    }
    m_editTimer->stop();
    // A change is taken as by Return, and whatever is not in force then gives way.
    const bool commits = m_entry->hasChange();
    if (commits)
        acceptEditValue(m_editText); // a refusal is told at once
    if ((!commits || m_entry->phase() == EntryState::Phase::Refused) && m_entry->leave().show)
        showValueInForce();
}

void LineEditNumberNGBase::showEvent(QShowEvent* event)
{
    // Only a show by the program: restoring a minimised window keeps the entry.
    if (!event->spontaneous() && m_entry->shownAgain().show)
        showValueInForce();
    QLineEdit::showEvent(event);
}

void LineEditNumberNGBase::moveEvent(QMoveEvent* event)
{
    adjustPopupSliderPosition();
    QLineEdit::moveEvent(event);
}

void LineEditNumberNGBase::resizeEvent(QResizeEvent* event)
{
    adjustPopupSliderPosition();
    QLineEdit::resizeEvent(event);
}

void LineEditNumberNGBase::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            giveWayToLock(); // a lock is not the user's act
        if (!isEnabled() && !m_disabledContent.isEmpty())
            setText(m_disabledContent);
        else
            setText(m_valueText);
    }
    QLineEdit::changeEvent(event);
}
