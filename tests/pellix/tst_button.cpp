/*
 * Drives the Button widget through its public setters, signals and raw events, with each
 * data-driven slot fed table rows through QFETCH. Every test builds a fresh Button, so no state
 * carries from one test to the next. The checks cover four behaviours: size presets fix both
 * minimum and maximum size and set the "button-size" property; colour values set the
 * "button-color" and "button-checked-color" properties; the clicked(bool, QString) overload
 * carries the caption as it is at click time; and emission buttons change key, shortcut and tool
 * tip handling. The shortcut and tool tip tests show real windows and wait for activation or
 * exposure before sending input.
 */
#include "button.h"

#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

class tst_Button : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void sizePresets_data();
    void sizePresets();
    void unknownSizeChangesNothing();
    void colors_data();
    void colors();
    void clickedCarriesCaption();
    void keys_data();
    void keys();
    void emissionShortcut();
    void emissionToolTip_data();
    void emissionToolTip();
    void backgroundImage();
};

// A Button built with only a caption is fixed at 95×55, with minimum equal to maximum, and starts
// with the "normal", "red" and "orange" properties, no emission status and no shortcut.
void tst_Button::defaults()
{
    Button button(QStringLiteral("Go"));
    QCOMPARE(button.size(), QSize(95, 55));
    QCOMPARE(button.minimumSize(), QSize(95, 55));
    QCOMPARE(button.maximumSize(), QSize(95, 55));
    QCOMPARE(button.property("button-size").toString(), QStringLiteral("normal"));
    QCOMPARE(button.property("button-color").toString(), QStringLiteral("red"));
    QCOMPARE(button.property("button-checked-color").toString(), QStringLiteral("orange"));
    QVERIFY(!button.isEmissionButton());
    QVERIFY(button.shortcut().isEmpty());
}

// One row per preset index from 0 to 10. A property string does not pick a size: presets 0 and 1
// share 95×55 but differ in property, while 2 and 3 are both "small" at different sizes.
void tst_Button::sizePresets_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("property");

    QTest::newRow("0") << 0 << QSize(95, 55) << "normal";
    QTest::newRow("1") << 1 << QSize(95, 55) << "fat";
    QTest::newRow("2") << 2 << QSize(55, 35) << "small";
    QTest::newRow("3") << 3 << QSize(65, 30) << "small";
    QTest::newRow("4") << 4 << QSize(30, 30) << "fat";
    QTest::newRow("5") << 5 << QSize(40, 40) << "fat";
    QTest::newRow("6") << 6 << QSize(32, 32) << "fat";
    QTest::newRow("7") << 7 << QSize(65, 40) << "fat";
    QTest::newRow("8") << 8 << QSize(46, 38) << "fat";
    QTest::newRow("9") << 9 << QSize(29, 24) << "fat";
    QTest::newRow("10") << 10 << QSize(85, 35) << "longsmall";
}

// The int is cast to Button::Size so the table can use raw indices. Equal minimum and maximum
// sizes show that a preset fixes the size rather than suggesting it.
void tst_Button::sizePresets()
{
    QFETCH(int, preset);
    QFETCH(QSize, size);
    QFETCH(QString, property);

    Button button;
    button.setSize(Button::Size(preset));
    QCOMPARE(button.minimumSize(), size);
    QCOMPARE(button.maximumSize(), size);
    QCOMPARE(button.property("button-size").toString(), property);
}

// Starts from LongSmall (85×35), then feeds 11, -1 and 1000. Each of these must leave both the
// size and the "longsmall" property as they were. The free-size calls that follow change the
// dimensions but keep the last preset's property.
void tst_Button::unknownSizeChangesNothing()
{
    Button button;
    button.setSize(Button::LongSmall);
    for (int preset : {11, -1, 1000}) {
        button.setSize(Button::Size(preset));
        QCOMPARE(button.minimumSize(), QSize(85, 35));
        QCOMPARE(button.maximumSize(), QSize(85, 35));
        QCOMPARE(button.property("button-size").toString(), QStringLiteral("longsmall"));
    }

    // Free sizes set no property.
    button.setSize(70, 20);
    QCOMPARE(button.minimumSize(), QSize(70, 20));
    QCOMPARE(button.maximumSize(), QSize(70, 20));
    button.setWidth(44);
    QCOMPARE(button.minimumWidth(), 44);
    QCOMPARE(button.maximumWidth(), 44);
    QCOMPARE(button.property("button-size").toString(), QStringLiteral("longsmall"));
}

// Values 0 to 4 name the same colour for both properties. Rows 7 and -1 expect red and orange, the
// defaults, and not the DarkGrey and Grey that the test sets first.
void tst_Button::colors_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("checkedColor");

    QTest::newRow("red") << 0 << "red" << "red";
    QTest::newRow("grey") << 1 << "grey" << "grey";
    QTest::newRow("dark-grey") << 2 << "dark-grey" << "dark-grey";
    QTest::newRow("green") << 3 << "green" << "green";
    QTest::newRow("orange") << 4 << "orange" << "orange";
    QTest::newRow("7") << 7 << "red" << "orange";
    QTest::newRow("-1") << -1 << "red" << "orange";
}

// The non-default colours are set first, so a setter that ignored unknown values would fail. In
// row "7", DarkGrey followed by Color(7) must read back "red", and Grey followed by Color(7) must
// read back "orange".
void tst_Button::colors()
{
    QFETCH(int, value);
    QFETCH(QString, color);
    QFETCH(QString, checkedColor);

    Button button;
    button.setColor(Button::DarkGrey);
    button.setCheckedColor(Button::Grey);
    button.setColor(Button::Color(value));
    button.setCheckedColor(Button::Color(value));
    QCOMPARE(button.property("button-color").toString(), color);
    QCOMPARE(button.property("button-checked-color").toString(), checkedColor);
}

void tst_Button::clickedCarriesCaption()
{
    Button button(QStringLiteral("Start"));
    // Button::clicked is overloaded, so qOverload picks the (bool, QString) form for the spy.
    QSignalSpy spy(&button, qOverload<bool, QString>(&Button::clicked));
    button.click();
    button.setText(QStringLiteral("Stop"));
    button.click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Start"));
    QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral("Stop"));
    // The first argument is the checked state: false while the button is not checkable. After
    // setCheckable(true), one click toggles it to true.
    QCOMPARE(spy.at(0).at(0).toBool(), false);

    button.setCheckable(true);
    button.click();
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(2).at(0).toBool(), true);
}

// A space press clicks only an enabled, ordinary button. The emission button swallows space, and
// Key_A never clicks any button.
void tst_Button::keys_data()
{
    QTest::addColumn<bool>("emission");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");

    QTest::newRow("space clicks an ordinary button") << false << true << int(Qt::Key_Space) << 1;
    QTest::newRow("space does not click the emission button")
        << true << true << int(Qt::Key_Space) << 0;
    QTest::newRow("disabled button ignores space") << false << false << int(Qt::Key_Space) << 0;
    QTest::newRow("other keys reach the emission button")
        << true << true << int(Qt::Key_A) << 0;
}

void tst_Button::keys()
{
    QFETCH(bool, emission);
    QFETCH(bool, enabled);
    QFETCH(int, key);
    QFETCH(int, clicks);

    Button button(QStringLiteral("Emission"));
    button.setEmissionButtonStatus(emission);
    button.setEnabled(enabled);
    QSignalSpy spy(&button, qOverload<bool, QString>(&Button::clicked));

    // Every row sends the same raw press with the text " ", so only the key code differs between
    // rows. isDown() right after the press shows whether the press armed the button before the
    // release completes a click.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&button, &press);
    QCOMPARE(button.isDown(), clicks > 0);
    QTest::keyRelease(&button, Qt::Key(key));
    QCOMPARE(spy.count(), clicks);
}

// Both buttons get Ctrl+Shift+E, and the second is hidden, so the sequence must reach only the
// visible one. The window has to be active before a shortcut is delivered. QTRY_COMPARE polls for
// up to 2000 ms because delivery goes through the event loop.
void tst_Button::emissionShortcut()
{
    QWidget window;
    // addWidget reparents both buttons into the window, which owns and deletes them at the end of
    // the test.
    auto* layout = new QVBoxLayout(&window);
    auto* first = new Button(QStringLiteral("First"));
    auto* second = new Button(QStringLiteral("Second"));
    layout->addWidget(first);
    layout->addWidget(second);
    first->setEmissionButtonStatus(true);
    second->setEmissionButtonStatus(true);
    QCOMPARE(first->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    second->hide();

    QSignalSpy firstSpy(first, qOverload<bool, QString>(&Button::clicked));
    QSignalSpy secondSpy(second, qOverload<bool, QString>(&Button::clicked));

    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(firstSpy.count(), 1, 2000);
    QCOMPARE(secondSpy.count(), 0);

    // Unmarking removes the shortcut.
    first->setEmissionButtonStatus(false);
    QVERIFY(first->shortcut().isEmpty());
}

// An emission button appends the italic shortcut hint to its tool tip, separated by "<br>". With
// an empty tool tip the hint is shown alone. An ordinary button shows its own text unchanged.
void tst_Button::emissionToolTip_data()
{
    QTest::addColumn<bool>("emission");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("shown");

    const QString hint = QStringLiteral(
        "<span style=\"font-style:italic; color:#00007f;\">Shortcut: Ctrl+Shift+E</span>");
    QTest::newRow("empty tool tip") << true << QString() << hint;
    QTest::newRow("own tool tip") << true << QStringLiteral("Toggle Emission")
                                  << QStringLiteral("Toggle Emission<br>") + hint;
    QTest::newRow("ordinary button") << false << QStringLiteral("Toggle Emission")
                                     << QStringLiteral("Toggle Emission");
}

void tst_Button::emissionToolTip()
{
    QFETCH(bool, emission);
    QFETCH(QString, toolTip);
    QFETCH(QString, shown);

    Button button(QStringLiteral("Emission"));
    button.setToolTip(toolTip);
    // The tool tip is set before emission status, so the hint must be combined with text that was
    // already set.
    button.setEmissionButtonStatus(emission);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    // The help event carries matching local and global positions at (5, 5). The shown text is
    // polled because the tool tip appears asynchronously. hideText clears it so the next row
    // starts with no tool tip on screen.
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&button, &event);
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), shown, 2000);
    QToolTip::hideText();
}

void tst_Button::backgroundImage()
{
    Button button;
    button.setSize(Button::Square40);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    button.setBackgroundImage(pixmap);
    // The expected icon size is 36×36 whatever the 16×16 pixmap's size, so the icon size comes
    // from the preset and not from the image.
    QCOMPARE(button.iconSize(), QSize(36, 36));
    QVERIFY(!button.icon().isNull());
}

// tst_Button declares Q_OBJECT in this .cpp file, so its moc output is included here.
QTEST_MAIN(tst_Button)
#include "tst_button.moc"
