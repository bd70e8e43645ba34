/*
 * Tests the style designer window and the style controller. Every designer test finds the
 * designer's widgets by their position in its layout, so a change to the layout order breaks all
 * of them. init removes the style file before each test. The designer loads that file into its
 * editor and style sheet when it is built, and writes the editor's text back when it is destroyed.
 * The drag test sends raw mouse events to a slider handle to check that an abandoned drag puts the
 * old label text back.
 */
#include "button.h"
#include "controldesigner.h"
#include "lineeditnumberng.h"
#include "pellixstyle.h"
#include "qualityindicator.h"
#include "scalesliderng.h"
#include "sliderhold.h"
#include "stylecontroller.h"
#include "verticalslider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

// Renders onto a white ARGB image the size of the widget, so any pixels the widget leaves
// transparent read as white.
QImage render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The widgets of the designer in the order of its layout.
QList<QWidget*> layoutWidgets(QWidget& designer)
{
    QList<QWidget*> widgets;
    // Expects every layout item to hold a widget; a spacer or a nested layout would add a null
    // entry.
    for (int i = 0; i < designer.layout()->count(); ++i)
        widgets << designer.layout()->itemAt(i)->widget();
    return widgets;
}

// A failing QVERIFY in this void helper only returns from the helper, and the calling test carries
// on.
void writeStyleFile(const QByteArray& content)
{
    const QString path = ControlDesigner::styleFilePath();
    QVERIFY(!path.isEmpty());
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A missing file reads as the text <missing>, so a comparison with the expected content fails with
// a readable value.
QByteArray readStyleFile()
{
    QFile file(ControlDesigner::styleFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

} // namespace

class tst_StyleDesigner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensAndShowsEveryWidget();
    void styleEditorRestylesAtOnce();
    void slidersFeedLabelsAndBar();
    void droppedDragPutsLabelsBack_data();
    void droppedDragPutsLabelsBack();
    void loopCountField();
    void styleFileRoundTrip();
    void missingStyleFileIsCreatedAtClose();
    void styleControllerSetsProperties();
};

void tst_StyleDesigner::initTestCase()
{
    Pellix::loadApplicationFonts();
}

void tst_StyleDesigner::init()
{
    // The result of remove is not checked, because the file may not exist.
    QFile::remove(ControlDesigner::styleFilePath());
}

void tst_StyleDesigner::opensAndShowsEveryWidget()
{
    ControlDesigner designer;
    designer.resize(700, 1000);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));

    const QList<QWidget*> widgets = layoutWidgets(designer);
    // Eight widgets in a fixed order: horizontal slider, its value label, vertical power slider,
    // power label, quality bar, loop count field, sample text and style editor.
    QCOMPARE(widgets.size(), 8);
    auto* horizontal = qobject_cast<ScaleSliderNG*>(widgets[0]);
    auto* valueLabel = qobject_cast<QLabel*>(widgets[1]);
    auto* vertical = qobject_cast<VerticalSlider*>(widgets[2]);
    auto* powerLabel = qobject_cast<QLabel*>(widgets[3]);
    auto* bar = qobject_cast<QualityIndicator*>(widgets[4]);
    auto* loops = qobject_cast<LineEditNumberNG*>(widgets[5]);
    auto* sample = qobject_cast<QPlainTextEdit*>(widgets[6]);
    auto* editor = qobject_cast<QPlainTextEdit*>(widgets[7]);
    QVERIFY(horizontal && valueLabel && vertical && powerLabel && bar && loops && sample && editor);
    for (QWidget* w : widgets)
        QVERIFY2(w->isVisible(), w->metaObject()->className());

    QCOMPARE(horizontal->orientation(), Qt::Horizontal);
    QCOMPARE(horizontal->scaleType(), ScaleSliderNG::Linear);
    QCOMPARE(horizontal->valuePrecision(), 3);

    QCOMPARE(vertical->title->text(), QStringLiteral("Power setpoint"));
    QCOMPARE(vertical->unitLabel->text(), QStringLiteral("mW"));
    QCOMPARE(vertical->valuePrecision(), 6);
    QCOMPARE(vertical->labelDecimalDigits(), 6);
    QCOMPARE(vertical->labelRoundingDigits(), 6);
    QCOMPARE(vertical->slider->labelDigits(), 7);
    QCOMPARE(vertical->slider->maximum(), 100.0);
    QCOMPARE(vertical->input->maximum(), 100.0);
    QVERIFY(vertical->slider->isVisible());

    QCOMPARE(sample->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(sample->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(sample->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(sample->verticalScrollBar()->property("type").toString(),
             QStringLiteral("scrollbar-flat-rounded-grey"));
    QCOMPARE(sample->horizontalScrollBar()->property("type").toString(),
             QStringLiteral("scrollbar-flat-rounded-grey"));
    // With no style file, the editor starts empty and the designer has no style sheet.
    QVERIFY(editor->toPlainText().isEmpty());
    QVERIFY(designer.styleSheet().isEmpty());

    const QImage image = render(designer);
    QVERIFY(!image.isNull());
}

void tst_StyleDesigner::styleEditorRestylesAtOnce()
{
    ControlDesigner designer;
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    const QList<QWidget*> widgets = layoutWidgets(designer);
    auto* valueLabel = qobject_cast<QLabel*>(widgets[1]);
    auto* powerLabel = qobject_cast<QLabel*>(widgets[3]);
    auto* editor = qobject_cast<QPlainTextEdit*>(widgets[7]);

    // Each typed character updates the style sheet. After the last one, the sheet equals the typed
    // text and both labels already have the new colour.
    QTest::keyClicks(editor, QStringLiteral("QLabel { color: #123456; }"));
    QCOMPARE(designer.styleSheet(), QStringLiteral("QLabel { color: #123456; }"));
    QCOMPARE(valueLabel->palette().color(valueLabel->foregroundRole()), QColor(0x12, 0x34, 0x56));
    QCOMPARE(powerLabel->palette().color(powerLabel->foregroundRole()), QColor(0x12, 0x34, 0x56));
}

void tst_StyleDesigner::slidersFeedLabelsAndBar()
{
    ControlDesigner designer;
    const QList<QWidget*> widgets = layoutWidgets(designer);
    auto* horizontal = qobject_cast<ScaleSliderNG*>(widgets[0]);
    auto* valueLabel = qobject_cast<QLabel*>(widgets[1]);
    auto* vertical = qobject_cast<VerticalSlider*>(widgets[2]);
    auto* powerLabel = qobject_cast<QLabel*>(widgets[3]);
    auto* bar = qobject_cast<QualityIndicator*>(widgets[4]);

    // Handle position 12345 is shown as 12.345 with the slider's precision of three, and the same
    // value reaches the bar.
    horizontal->setHandlePosition0(12345); // as a drag step does
    QCOMPARE(valueLabel->text(), QStringLiteral("12.345"));
    QCOMPARE(bar->qualityValue(), 12.345);
    horizontal->changeValue0(80.0);
    QCOMPARE(valueLabel->text(), QStringLiteral("80.000"));

    // The power label shows six decimals, the vertical slider's precision.
    vertical->changeValue(42.5);
    QCOMPARE(powerLabel->text(), QStringLiteral("42.500000"));
}

void tst_StyleDesigner::droppedDragPutsLabelsBack_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("lostRelease");
    // Two ways to lose a drag: a move that arrives with no button held, or the designer being
    // disabled while the handle is held.
    QTest::newRow("slider, release lost") << true << true;
    QTest::newRow("slider, locked") << true << false;
    QTest::newRow("power panel, release lost") << false << true;
    QTest::newRow("power panel, locked") << false << false;
}

void tst_StyleDesigner::droppedDragPutsLabelsBack()
{
    QFETCH(bool, horizontal);
    QFETCH(bool, lostRelease);
    ControlDesigner designer;
    designer.resize(700, 1000);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    const QList<QWidget*> widgets = layoutWidgets(designer);
    auto* vertical = qobject_cast<VerticalSlider*>(widgets[2]);
    ScaleSliderNG* slider = horizontal ? qobject_cast<ScaleSliderNG*>(widgets[0]) : vertical->slider;
    auto* label = qobject_cast<QLabel*>(widgets[horizontal ? 1 : 3]);
    if (horizontal)
        slider->changeValue0(40.0);
    else
        vertical->changeValue(40.0);
    const QString shown = label->text();

    // The handle pressed where it stands and dragged along the groove, then given up.
    const double f = (slider->value0() - slider->minimum()) / (slider->maximum() - slider->minimum());
    const bool across = slider->orientation() == Qt::Horizontal;
    // The groove length: the width minus both side margins for the horizontal slider, or the full
    // height for the vertical one, less 35. The press is then offset by 17, or by 18 from the
    // right edge, to land on the handle.
    const int travel = (across ? slider->width() - 2 * slider->sideMargins() : slider->height()) - 35;
    const QPoint at = across ? QPoint(slider->sideMargins() + qRound(travel * f) + 17, 17)
                             : QPoint(slider->width() - 18, qRound(travel * (1.0 - f)) + 17);
    // A 40-pixel move along the groove. For the vertical slider the move goes upwards, since its
    // position above uses 1 - f and larger values sit higher.
    const QPoint by = across ? QPoint(40, 0) : QPoint(0, -40);
    // Presses carry the left button as the event's button, while moves carry none and report what
    // is held only in buttons.
    const auto mouse = [slider](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(pos), QPointF(slider->mapToGlobal(pos)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    };
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    // The press has to catch the handle, or the steps after it prove nothing.
    QVERIFY(slider->hold()->isHeld());
    mouse(QEvent::MouseMove, at + by, Qt::LeftButton);
    QVERIFY(label->text() != shown);
    // A move with no button held stands for a release that never arrived.
    if (lostRelease)
        mouse(QEvent::MouseMove, at + by, Qt::NoButton);
    else
        designer.setEnabled(false);
    // In both cases the hold ends and the label shows the text it had before the drag.
    QVERIFY(!slider->hold()->isHeld());
    QCOMPARE(label->text(), shown);
}

void tst_StyleDesigner::loopCountField()
{
    ControlDesigner designer;
    auto* loops = qobject_cast<LineEditNumberNG*>(layoutWidgets(designer)[5]);
    // Defaults: one loop, shown as 1.0, a range of 1 to 99, one decimal and two integer digits.
    QCOMPARE(loops->value(), 1.0);
    QCOMPARE(loops->text(), QStringLiteral("1.0"));
    QCOMPARE(loops->minimum(), 1.0);
    QCOMPARE(loops->maximum(), 99.0);
    QCOMPARE(loops->valuePrecision(), 1);
    QCOMPARE(loops->integerDigits(), 2);
    QCOMPARE(loops->toolTip(), QStringLiteral("Number of times to run sequence."));
    QCOMPARE(loops->actions().size(), 1); // the pop-up button; the indicator picture is not built in

    // Infinity is allowed: a count above the maximum runs for ever.
    loops->selectAll();
    QTest::keyClicks(loops, QStringLiteral("100"));
    QTest::keyClick(loops, Qt::Key_Return);
    QVERIFY(std::isinf(loops->value()));
    // An infinite value is shown as the infinity sign U+221E.
    QCOMPARE(loops->text(), QString(QChar(0x221E)));
}

void tst_StyleDesigner::styleFileRoundTrip()
{
    // Contains the byte 0xE9, which must survive as the Latin-1 é, so the file must be read and
    // written as Latin-1 for the round trip to match byte for byte.
    const QByteArray original = QByteArray("QLabel { color: #00ff00; } /* caf\xe9 */");
    writeStyleFile(original);
    {
        ControlDesigner designer;
        auto* editor = qobject_cast<QPlainTextEdit*>(layoutWidgets(designer)[7]);
        QCOMPARE(editor->toPlainText(), QString::fromLatin1(original));
        QCOMPARE(designer.styleSheet(), QString::fromLatin1(original));
        editor->appendPlainText(QStringLiteral("QPlainTextEdit { color: red; }"));
        // Written once, at destruction.
        QCOMPARE(readStyleFile(), original);
    }
    // appendPlainText starts a new line, so the saved text is the original, a newline and the
    // added rule.
    QCOMPARE(readStyleFile(), original + "\nQPlainTextEdit { color: red; }");
}

void tst_StyleDesigner::missingStyleFileIsCreatedAtClose()
{
    // init has removed the file, so the designer starts with an empty editor.
    QVERIFY(!QFile::exists(ControlDesigner::styleFilePath()));
    {
        ControlDesigner designer;
        auto* editor = qobject_cast<QPlainTextEdit*>(layoutWidgets(designer)[7]);
        QVERIFY(editor->toPlainText().isEmpty());
        editor->setPlainText(QStringLiteral("QLabel { font-size: 20px; }"));
    }
    // Destroying the designer creates the file and writes the editor's text into it.
    QCOMPARE(readStyleFile(), QByteArray("QLabel { font-size: 20px; }"));
}

void tst_StyleDesigner::styleControllerSetsProperties()
{
    QWidget window;
    // The application style sheet holds the colours that the button-color property selects.
    window.setStyleSheet(Pellix::getApplicationStylesheet());
    auto* layout = new QVBoxLayout(&window);
    auto* target = new Button(QStringLiteral("Test"), &window);
    target->setMinimumSize(120, 40);
    layout->addWidget(target);
    StyleController controller(target);
    // Adds a combo box whose name property says which property of the target it sets.
    controller.addStyleCombo(QStringLiteral("button-color"), {QStringLiteral("red"), QStringLiteral("grey")});
    window.show();
    controller.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* combo = controller.findChild<QComboBox*>();
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->property("name").toString(), QStringLiteral("button-color"));

    combo->setCurrentIndex(1);
    QCOMPARE(target->property("button-color").toString(), QStringLiteral("grey"));
    // The button now shows the style sheet's grey: sample beside the centred text.
    const QImage grey = render(*target);
    // Column 8 at half height is compared with grey here, and with red after switching back to
    // index 0.
    QCOMPARE(QColor(grey.pixel(8, target->height() / 2)), QColor(0xC6, 0xC6, 0xC6));

    combo->setCurrentIndex(0);
    const QImage red = render(*target);
    QCOMPARE(QColor(red.pixel(8, target->height() / 2)), QColor(0x87, 0x21, 0x2E));

    // The controller also has an Enable check box, checked at the start, that enables and disables
    // the target.
    auto* enable = controller.findChild<QCheckBox*>();
    QCOMPARE(enable->text(), QStringLiteral("Enable"));
    QVERIFY(enable->isChecked());
    enable->setChecked(false);
    QVERIFY(!target->isEnabled());
    enable->setChecked(true);
    QVERIFY(target->isEnabled());

    // A call that does not come from a combo box changes nothing.
    controller.currentStyleChanged(QStringLiteral("green"));
    // The property keeps red from the earlier choice of index 0.
    QCOMPARE(target->property("button-color").toString(), QStringLiteral("red"));
}

QTEST_MAIN(tst_StyleDesigner)
#include "tst_styledesigner.moc"
