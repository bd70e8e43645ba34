/*
 * Tests IndicatorButton, a widget that pairs a Button with an Indicator lamp, through QTest:
 * construction defaults, clicks, colours, enabling, layout and the setters it passes on. The main
 * rule checked is that toggled carries the click's request, while the lamp shows only the state
 * confirmed through setActive. The exception is when enableToggle makes the lamp follow clicks.
 * The two pressed-state tests show the widget and send real mouse events, because a state set
 * while the button is held only shows once the press ends. The press can end by release, disabling
 * or hiding. Each test builds its own widget, so the tests share no state.
 */
#include "indicatorbutton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

class tst_IndicatorButton : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void clickWithoutToggling();
    void clickWithToggling();
    // Each slot named X_data adds rows, and QTest runs the slot X once per row, reading the row
    // through QFETCH.
    void stateSetWhilePressed_data();
    void stateSetWhilePressed();
    void staleHeldStates_data();
    void staleHeldStates();
    void setActiveEmitsNothing();
    void colours();
    void enabling();
    void layout_data();
    void layout();
    void forwards();
};

void tst_IndicatorButton::construction()
{
    IndicatorButton ib(QStringLiteral("Listen"), IndicatorButton::Left);
    QCOMPARE(ib.button()->text(), QStringLiteral("Listen"));
    QCOMPARE(ib.button()->parentWidget(), &ib);
    QCOMPARE(ib.indicator()->parentWidget(), &ib);
    // These two values are the default on and off colours; the lamp starts with the off one
    // because isActive is false.
    QCOMPARE(ib.onColor(), Indicator::Color(0xFF95D400));
    QCOMPARE(ib.offColor(), Indicator::Color(0xFF555555));
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFF555555));
    QVERIFY(!ib.isActive());
    QCOMPARE(ib.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(ib.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(ib.sizePolicy().controlType(), QSizePolicy::Label);
}

// Without enableToggle, the first click asks for true because the widget starts inactive, and the
// second asks for false. The lamp stays at the off colour because setActive was never called.
void tst_IndicatorButton::clickWithoutToggling()
{
    IndicatorButton ib(QStringLiteral("Standby"), IndicatorButton::Left);
    QSignalSpy spy(&ib, &IndicatorButton::toggled);
    ib.button()->click();
    ib.button()->click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFF555555));

    // The lamp shows the confirmed state only; clicks still alternate.
    ib.setActive(true);
    // This click gives false, not the true that plain alternation would give: the request is the
    // opposite of the state set just before, not of the last request.
    ib.button()->click();
    QCOMPARE(spy.last().at(0).toBool(), false);
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFF95D400));
}

// With enableToggle(true) a click both emits toggled and flips the lamp itself, so the colour
// alternates with no setActive call.
void tst_IndicatorButton::clickWithToggling()
{
    IndicatorButton ib(IndicatorButton::Left);
    ib.enableToggle(true);
    QSignalSpy spy(&ib, &IndicatorButton::toggled);
    ib.button()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFF95D400));
    ib.button()->click();
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFF555555));
    QCOMPARE(spy.count(), 2);
}

// setActive is the owner's confirmation path: it changes isActive and the lamp at once but emits
// no toggled. An owner can therefore answer toggled with setActive without producing another
// signal.
void tst_IndicatorButton::setActiveEmitsNothing()
{
    IndicatorButton ib(IndicatorButton::Left);
    QSignalSpy spy(&ib, &IndicatorButton::toggled);
    ib.setActive(true);
    QVERIFY(ib.isActive());
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFF95D400));
    ib.setActive(false);
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFF555555));
    QCOMPARE(spy.count(), 0);
}

// setColors takes the on colour first and the off colour second. Changing the colour of the state
// not currently shown leaves the lamp alone, as setOffColor while active shows.
void tst_IndicatorButton::colours()
{
    IndicatorButton ib(IndicatorButton::Left);
    ib.setColors(0xFFFF0000, 0xFF111111);
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFF111111));
    ib.setActive(true);
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFFFF0000));
    ib.setOnColor(0xFFF58B2E);
    QCOMPARE(ib.onColor(), Indicator::Color(0xFFF58B2E));
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFFF58B2E));
    ib.setOffColor(0xFF222222);
    QCOMPARE(ib.offColor(), Indicator::Color(0xFF222222));
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFFF58B2E));
    ib.setActive(false);
    QCOMPARE(ib.indicator()->color(), Indicator::Color(0xFF222222));
}

// Disabling the IndicatorButton disables both children while the container itself still reports
// enabled. The lamp's currentColor falls to the off colour even though the state is active, and
// returns to the on colour when enabled again.
void tst_IndicatorButton::enabling()
{
    IndicatorButton ib(IndicatorButton::Left);
    ib.setColors(0xFFFF0000, 0xFF555555);
    ib.setActive(true);
    ib.setEnabled(false);
    QVERIFY(ib.isEnabled());
    QVERIFY(!ib.button()->isEnabled());
    QVERIFY(!ib.indicator()->isEnabled());
    QCOMPARE(ib.indicator()->currentColor(), Indicator::Color(0xFF555555));
    ib.setEnabled(true);
    QVERIFY(ib.button()->isEnabled());
    QCOMPARE(ib.indicator()->currentColor(), Indicator::Color(0xFFFF0000));
}

// The position is stored as a plain int so that 9, outside the named positions, can be cast to
// IndicatorButton::Position; that row expects the left layout.
void tst_IndicatorButton::layout_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("where");

    QTest::newRow("top") << 0 << "above";
    QTest::newRow("left") << 1 << "left";
    QTest::newRow("right") << 2 << "right";
    QTest::newRow("bottom") << 3 << "below";
    QTest::newRow("other") << 9 << "left";
}

void tst_IndicatorButton::layout()
{
    QFETCH(int, position);
    QFETCH(QString, where);

    IndicatorButton ib(QStringLiteral("X"), IndicatorButton::Position(position));
    // Geometry is read only after the window is exposed, once the layout has placed both children.
    ib.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ib));
    const QRect lamp = ib.indicator()->geometry();
    const QRect button = ib.button()->geometry();

    // The strict comparisons require the lamp and button rectangles not to overlap along the
    // tested axis.
    if (where == QLatin1String("above"))
        QVERIFY(lamp.bottom() < button.top());
    else if (where == QLatin1String("below"))
        QVERIFY(lamp.top() > button.bottom());
    else if (where == QLatin1String("left"))
        QVERIFY(lamp.right() < button.left());
    else
        QVERIFY(lamp.left() > button.right());

    // The lamp is centred in a cell of at least twice its size.
    const bool beside = where == QLatin1String("left") || where == QLatin1String("right");
    // Beside the button, the horizontal distance is checked; above or below, either vertical
    // distance may meet the 10-pixel minimum.
    if (beside)
        QVERIFY(qAbs(button.left() - lamp.right()) >= 10);
    else
        QVERIFY(qAbs(button.top() - lamp.bottom()) >= 10 || qAbs(lamp.top() - button.bottom()) >= 10);
}

// The setters pass through to the inner Button. The colour enum reaches it as the string property
// button-color, and Small as a maximum size of 55 by 35, which the two-int overload then replaces
// with 70 by 30.
void tst_IndicatorButton::forwards()
{
    IndicatorButton ib(IndicatorButton::Left);
    ib.setButtonText(QStringLiteral("Laser On"));
    ib.setButtonColor(Button::DarkGrey);
    ib.setButtonSize(Button::Small);
    QCOMPARE(ib.button()->text(), QStringLiteral("Laser On"));
    QCOMPARE(ib.button()->property("button-color").toString(), QStringLiteral("dark-grey"));
    QCOMPARE(ib.button()->maximumSize(), QSize(55, 35));
    ib.setButtonSize(70, 30);
    QCOMPARE(ib.button()->maximumSize(), QSize(70, 30));

    ib.setEmissionButtonStatus(true);
    QVERIFY(ib.button()->isEmissionButton());

    // setBlink(true, ...) starts the lamp blinking, and its last argument becomes the indicator's
    // second colour.
    ib.setBlink(true, 500, 0xFFF58B2E);
    QVERIFY(ib.indicator()->isBlinking());
    QCOMPARE(ib.indicator()->secondColor(), Indicator::Color(0xFFF58B2E));
}

// All eight combinations of toggling mode, state shown at the press and state set while held; each
// row name is spelled out from the three flags.
void tst_IndicatorButton::stateSetWhilePressed_data()
{
    QTest::addColumn<bool>("toggling");
    QTest::addColumn<bool>("before"); // the state shown when the user presses
    QTest::addColumn<bool>("read");   // the state set while the button is held
    for (bool toggling : {false, true}) {
        for (bool before : {false, true}) {
            for (bool read : {false, true}) {
                QTest::addRow("%s, %s at the press, %s set while held", toggling ? "lamp follows clicks" : "lamp shows reports",
                              before ? "on" : "off", read ? "on" : "off")
                    << toggling << before << read;
            }
        }
    }
}

// The click asks for the opposite of what the user saw at the press, once; a state set while the
// button is held shows after the release.
void tst_IndicatorButton::stateSetWhilePressed()
{
    QFETCH(bool, toggling);
    QFETCH(bool, before);
    QFETCH(bool, read);
    IndicatorButton ib(QStringLiteral("Shutter"), IndicatorButton::Left);
    ib.enableToggle(toggling);
    // The widget is shown at a fixed size so QTest's mouse events, sent without a position, land
    // on the centre of a visible button.
    ib.resize(120, 40);
    ib.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ib));
    ib.setActive(before);
    QSignalSpy spy(&ib, &IndicatorButton::toggled);
    // The colour is captured after setActive(before), so it is what the user saw at the press in
    // either toggling mode.
    const Indicator::Color beforeColor = ib.indicator()->color();

    QTest::mousePress(ib.button(), Qt::LeftButton);
    ib.setActive(read);
    QCOMPARE(ib.indicator()->color(), beforeColor); // held back while pressed
    QTest::mouseRelease(ib.button(), Qt::LeftButton);

    // Exactly one request, !before, is sent whatever was set while held. The held state then wins
    // even in toggling mode: with toggling, before off and read off, toggled(true) is sent, yet
    // the lamp ends at the off colour.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), !before);
    QCOMPARE(ib.isActive(), read);
    QCOMPARE(ib.indicator()->color(), read ? ib.onColor() : ib.offColor());
}

void tst_IndicatorButton::staleHeldStates_data()
{
    QTest::addColumn<bool>("toggling");
    QTest::addColumn<QStringList>("steps"); // see staleHeldStates
    QTest::addColumn<QString>("answer");    // the state the owner sets from the click's signal, if any
    QTest::addColumn<QString>("sent");      // the click's request, empty when nothing was clicked
    QTest::addColumn<QString>("shown");     // the lamp at the end

    // Each row's script is one space-separated string split into a list of steps. Every row is
    // added once per toggling mode, with a prefix on the toggling rows' names.
    const auto steps = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    for (const bool toggling : {false, true}) {
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s%s", toggling ? "lamp follows clicks: " : "", name) << toggling;
        };
        // Dragging off before the release cancels the click, so nothing is sent. The newest state
        // set while held (off) shows.
        row("newer read while dragged off, released off") << steps("press on out off release") << "" << "" << "off";
        row("two reads held, the newer shown") << steps("press on off release") << "" << "on" << "off";
        // The owner answers toggled(on) with setActive(off) during the release; that answer is
        // newer than the held on and must remain.
        row("the click's own answer is not overwritten") << steps("press on release") << "off" << "on" << "off";
        row("answer after a read while dragged off") << steps("press out on in release") << "off" << "on" << "off";
        row("read while dragged off, back on, released") << steps("press out on in release") << "" << "on" << "on";
        // With no state set while held, a completed click changes the lamp only in toggling mode:
        // off becomes on there, while the report-only mode keeps off.
        row("back on without a read") << steps("press out in release") << "" << "on" << (toggling ? "on" : "off");
        // Disabling or hiding ends the press without a click, and the on state set while held
        // still shows afterwards.
        row("read held, cancelled by disabling") << steps("press on disable") << "" << "" << "on";
        row("read held, cancelled by hiding") << steps("press on hide") << "" << "" << "on";
        // A right-button press and release during the left press does not end it. The left release
        // still sends on, and the off set after the right click is what shows.
        row("second button released during the press") << steps("press on out right off in release") << "" << "on"
                                                       << "off";
    }
}

// Steps: press, release (left button, where the pointer is), right (the right button pressed and
// released), out and in (the pointer dragged off and back onto the button), on and off (the state
// set by the owner), disable and hide (the program takes the button away). The lamp shows off at
// first.
void tst_IndicatorButton::staleHeldStates()
{
    QFETCH(bool, toggling);
    QFETCH(QStringList, steps);
    QFETCH(QString, answer);
    QFETCH(QString, sent);
    QFETCH(QString, shown);

    QWidget window;
    // The IndicatorButton has a parent window so that hiding and showing it leaves the exposed
    // window in place.
    auto* ib = new IndicatorButton(QStringLiteral("Shutter"), IndicatorButton::Left, &window);
    ib->enableToggle(toggling);
    window.resize(200, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList requests;
    // The handler records each request and, when the row gives an answer, calls setActive from
    // inside the toggled emission, during the release.
    connect(ib, &IndicatorButton::toggled, &window, [&](bool on) {
        requests << (on ? QStringLiteral("on") : QStringLiteral("off"));
        if (!answer.isEmpty())
            ib->setActive(answer == QLatin1String("on"));
    });

    Button* button = ib->button();
    const QPoint inside = button->rect().center();
    const QPoint outside(button->width() + 30, inside.y());
    // at tracks the pointer, so a release after out happens 30 pixels past the button's right
    // edge.
    QPoint at = inside;
    Qt::MouseButtons held = Qt::NoButton;
    const auto move = [&](const QPoint& to) {
        at = to;
        // The event's buttons field carries held, so a move during the press reports the left
        // button down, as a real drag would.
        QMouseEvent event(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    };
    for (const QString& step : steps) {
        if (step == QLatin1String("press")) {
            held = Qt::LeftButton;
            QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, at);
        } else if (step == QLatin1String("release")) {
            held = Qt::NoButton;
            QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, at);
        } else if (step == QLatin1String("right")) {
            QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, at);
            QTest::mouseRelease(button, Qt::RightButton, Qt::NoModifier, at);
        } else if (step == QLatin1String("out")) {
            move(outside);
        } else if (step == QLatin1String("in")) {
            move(inside);
        } else if (step == QLatin1String("on") || step == QLatin1String("off")) {
            ib->setActive(step == QLatin1String("on"));
        } else if (step == QLatin1String("disable")) {
            // Disabled and enabled again at once, so only the press's cancellation has an effect
            // and later checks find an enabled button.
            ib->setEnabled(false);
            ib->setEnabled(true);
        } else if (step == QLatin1String("hide")) {
            ib->hide();
            ib->show();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    QCOMPARE(requests.join(QLatin1Char(',')), sent);
    // The lamp counts as on only when it equals onColor; any other colour counts as off.
    QCOMPARE(ib->indicator()->color() == ib->onColor() ? QStringLiteral("on") : QStringLiteral("off"), shown);
    // The press is over: a state set now shows at once.
    ib->setActive(shown != QLatin1String("on"));
    QCOMPARE(ib->indicator()->color(), shown == QLatin1String("on") ? ib->offColor() : ib->onColor());
}

QTEST_MAIN(tst_IndicatorButton)
#include "tst_indicatorbutton.moc"
