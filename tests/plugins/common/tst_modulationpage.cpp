// The modulation page: what a new page shows in each variant, list and slider slots that emit
// nothing, remembered values across range changes, user picks relayed once, the waveform
// import through the real dialog (samples emitted, refusals with a warning and the store kept),
// the waveform icons; and the modulation panel's buttons whose lamps follow only the reports.
#include "comboslider.h"
#include "combobox.h"
#include "combosliderunit.h"
#include "dropdown.h"
#include "indicator.h"
#include "indicatorbutton.h"
#include "lineeditnumber.h"
#include "modulationpage.h"
#include "modulationremotecontrol.h"
#include "viewdriver.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each entry names a row whose combo box is the entry plus "List", such as "source" giving
// "sourceList"; a new page must leave every one of these lists empty.
const char* const kRows[] = {"source",         "signalType",         "coupling",     "range", "phaseCompensation",
                             "signalOutput"};
const char* const kSliders[] = {"integratingIntervalSlider", "frequencySlider", "frequency1Slider",
                                "amplitudeSlider",           "offsetSlider",    "modulationGainSlider",
                                "sampleRateSlider"};

// The names of the page's parts that are not hidden.
QStringList shownParts(ModulationPage& page)
{
    QStringList shown;
    for (QWidget* w : page.findChildren<QWidget*>()) {
        // Only direct children of the page that carry a name count. isHidden is used rather than
        // isVisible because most tests never show the page, and isVisible would then be false for
        // every part.
        if (!w->objectName().isEmpty() && w->parentWidget() == &page && !w->isHidden())
            shown.append(w->objectName());
    }
    // The result is sorted so that the expected lists, written in alphabetical order, compare
    // equal whatever order the children were created in.
    shown.sort();
    return shown;
}

// Chooses the file and separator in the import dialog that opens next and clicks Import.
void importNext(const QString& path, int separatorId)
{
    // Each use calls this before openCSVFileDialog, so the handler is in place when the import
    // dialog appears.
    onNextModal([path, separatorId](QWidget* window) {
        window->findChild<QLineEdit*>(QStringLiteral("csvPath"))->setText(path);
        // The separator is chosen by its id in the dialog's button group. The data rows pair id 3
        // with newline-separated content, 1 with commas and 2 with spaces.
        window->findChild<QButtonGroup*>()->button(separatorId)->setChecked(true);
        clickButton(window, QStringLiteral("Import"));
    });
}

} // namespace

// The slots ending in _data fill tables, and QtTest runs the slot of the same name once for each
// row.
class TestModulationPage : public QObject
{
    Q_OBJECT

private slots:
    void newPageShowsItsVariantsRows_data();
    void newPageShowsItsVariantsRows();
    void slotsShowAndSelectWithoutEmitting();
    void rangesKeepTheRememberedValues();
    void userPickEmitsOnceForAnotherItem();
    void importsAWaveform_data();
    void importsAWaveform();
    void waveformIconsAreThere();
    void panelLampsFollowOnlyReports();
};

void TestModulationPage::newPageShowsItsVariantsRows_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("shown");
    // Feyro shows only its heading, while Nuvro also shows the modulation gain slider.
    QTest::newRow("Feyro") << int(ModulationPage::Feyro) << QStringList{"heading"};
    QTest::newRow("Nuvro") << int(ModulationPage::Nuvro) << QStringList{"heading", "modulationGainSlider"};
}

void TestModulationPage::newPageShowsItsVariantsRows()
{
    QFETCH(int, variant);
    QFETCH(QStringList, shown);
    // The first argument comes back as the layout's left and right margins, as the last check
    // compares.
    ModulationPage page(25, nullptr, ModulationPage::Variant(variant));
    QCOMPARE(shownParts(page), shown);
    QCOMPARE(part<QLabel>(page, "heading")->text(), QStringLiteral("[Heading]"));
    for (const char* row : kRows)
        QCOMPARE(part<ComboBox>(page, (QByteArray(row) + "List").constData())->count(), 0);
    QCOMPARE(page.layout()->contentsMargins(), QMargins(25, 0, 25, 0));
}

void TestModulationPage::slotsShowAndSelectWithoutEmitting()
{
    ModulationPage page(25);
    QSignalSpy source(&page, &ModulationPage::sourceChanged);
    QSignalSpy frequency1(&page, &ModulationPage::frequency1Changed);

    // Enabling both shows frequencySlider, sourceCaption and sourceList. frequency1Slider is not
    // among them, and disabling both returns the page to the heading alone.
    page.enableFrequencySliders(true);
    page.enableModulationSource();
    QCOMPARE(shownParts(page), (QStringList{"frequencySlider", "heading", "sourceCaption", "sourceList"}));
    page.enableFrequencySliders(false);
    page.enableModulationSource(false);
    QCOMPARE(shownParts(page), QStringList{"heading"});

    page.addSource(QStringLiteral("Internal"));
    page.addSource(QStringLiteral("External"));
    page.setSource(3);
    QCOMPARE(page.sourceIndex(), 1);

    // The value is stored even though frequency1Slider stays hidden.
    page.setFrequency1(250);
    QCOMPARE(part<ComboSlider>(page, "frequency1Slider")->value(), 250.0);
    QVERIFY(part<ComboSlider>(page, "frequency1Slider")->isHidden());
    // None of the slots called above may emit, neither for the source nor for frequency 1.
    QCOMPARE(source.count(), 0);
    QCOMPARE(frequency1.count(), 0);
}

void TestModulationPage::rangesKeepTheRememberedValues()
{
    ModulationPage page(25);
    auto* f0 = part<ComboSlider>(page, "frequencySlider");
    auto* f1 = part<ComboSlider>(page, "frequency1Slider");
    page.setFrequency0(300);
    page.setFrequency1(100);
    // The range is set after both values, and both values lie inside 0..500, so each slider keeps
    // its value.
    page.setFrequencyRange(0, 500);
    QCOMPARE(f0->value(), 300.0);
    QCOMPARE(f1->value(), 100.0);
    // The one "Hz" unit both frequency scales share.
    const auto units = page.findChildren<ComboSliderUnit*>(QString(), Qt::FindDirectChildrenOnly);
    // Only direct children are searched, so exactly one unit belongs to the page itself, and its
    // maximum follows the new upper bound of 500.
    QCOMPARE(units.size(), 1);
    QCOMPARE(units.first()->maxValue(), 500.0);

    // A user's amplitude is remembered like one from the device.
    QSignalSpy amplitude(&page, &ModulationPage::amplitudeChanged);
    auto* slider = part<ComboSlider>(page, "amplitudeSlider");
    page.enableAmplitudeSlider();
    page.show();
    typeAndConfirm(slider->getLineInput(), QStringLiteral("30"));
    // Typing 30 and confirming counts as a user pick, so it emits exactly once, with 30.
    QCOMPARE(amplitude.count(), 1);
    QCOMPARE(amplitude.first().first().toDouble(), 30.0);
    // 30 lies inside 0..50, so the typed value is kept like a value from the device.
    page.setAmplitudeRange(0, 50);
    QCOMPARE(slider->value(), 30.0);
}

void TestModulationPage::userPickEmitsOnceForAnotherItem()
{
    ModulationPage page(25);
    page.addCoupling(QStringLiteral("AC"));
    page.addCoupling(QStringLiteral("DC"));
    QSignalSpy coupling(&page, &ModulationPage::modulationCouplingChanged);
    auto* list = part<ComboBox>(page, "couplingList");
    // Emitting the drop-down's signal directly stands in for a user pick. Index 0, the item the
    // list already shows, emits nothing; index 1 emits once and carries 1.
    emit list->dropDown()->itemSelected(0);
    QCOMPARE(coupling.count(), 0);
    emit list->dropDown()->itemSelected(1);
    QCOMPARE(coupling.count(), 1);
    QCOMPARE(coupling.first().first().toInt(), 1);
}

void TestModulationPage::importsAWaveform_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("separator");
    QTest::addColumn<QVector<short>>("samples");
    QTest::addColumn<QString>("warning");
    QTest::newRow("newline") << QByteArray("0\n100\n-100\n") << 3 << QVector<short>{0, 100, -100} << QString();
    // Empty pieces between or after commas are skipped, so "1,2,,3," gives 1, 2, 3.
    QTest::newRow("comma with empty pieces") << QByteArray("1,2,,3,") << 1 << QVector<short>{1, 2, 3} << QString();
    QTest::newRow("fewer values replace the last import")
        << QByteArray("7") << 0 << QVector<short>{7} << QString();
    // Separators alone give an empty import without a warning, and it is still emitted with size
    // 0.
    QTest::newRow("only separators") << QByteArray(",,") << 1 << QVector<short>{} << QString();
    // With commas as the separator, the newline stays inside the second piece, and the warning
    // quotes that piece whole.
    QTest::newRow("line break inside a comma piece")
        << QByteArray("1,2\n3,4") << 1 << QVector<short>{} << QStringLiteral("Value 2 (\"2\n3\")");
    // The word x is the second value and is the one the warning names.
    QTest::newRow("word among spaces") << QByteArray("10 x 40000 1.5") << 2 << QVector<short>{}
                                       << QStringLiteral("Value 2 (\"x\")");
    QTest::newRow("file cannot be opened") << QByteArray() << 3 << QVector<short>{} << QStringLiteral("cannot be opened");
}

void TestModulationPage::importsAWaveform()
{
    QFETCH(QByteArray, content);
    QFETCH(int, separator);
    QFETCH(QVector<short>, samples);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first.csv"));
    const QString path = dir.filePath(QStringLiteral("wave.csv"));
    for (const QString& name : {first, path}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // first.csv always holds 5, 6, 8, which the first import puts in the store before the
        // row's own file is tried.
        file.write(name == first ? QByteArray("5\n6\n8\n") : content);
    }
    // This row deletes its file, so the import points at a path that does not exist.
    if (QByteArray(QTest::currentDataTag()) == "file cannot be opened")
        QVERIFY(QFile::remove(path));

    ModulationPage page(25);
    QVector<short> received;
    int emitted = 0;
    connect(&page, &ModulationPage::customDataChanged, [&](int size, short* data) {
        ++emitted;
        // Copies size shorts starting at data, so received holds the last emission's samples.
        received = QVector<short>(data, data + size);
    });
    importNext(first, 3);
    page.openCSVFileDialog();
    // After the first import, emitted is 1 and the store is 5, 6, 8.
    QCOMPARE(received, (QVector<short>{5, 6, 8}));

    QString shownWarning;
    importNext(path, separator);
    if (!warning.isEmpty()) {
        // The warning opens once the dialog has gone.
        QTimer::singleShot(50, [&shownWarning]() {
            onNextModal([&shownWarning](QWidget* window) {
                // The text is recorded only if the window is a message box; OK is clicked either
                // way, so the modal closes.
                if (auto* box = qobject_cast<QMessageBox*>(window))
                    shownWarning = box->text();
                clickButton(window, QStringLiteral("OK"));
            });
        });
    }
    page.openCSVFileDialog();
    if (warning.isEmpty()) {
        // A successful import is the second emission, and both the signal and samples() carry
        // exactly the row's samples.
        QCOMPARE(emitted, 2);
        QCOMPARE(received, samples);
        QCOMPARE(page.samples(), samples);
    } else {
        QVERIFY2(shownWarning.contains(warning), qPrintable(shownWarning));
        // A refused import emits nothing further and leaves the samples from the first import in
        // place.
        QCOMPARE(emitted, 1);
        QCOMPARE(page.samples(), (QVector<short>{5, 6, 8}));
    }
}

void TestModulationPage::waveformIconsAreThere()
{
    ModulationPage page(25);
    for (const char* name : {"sine", "triangle", "sawPosRamp", "sawNegRamp"}) {
        const QImage icon(QStringLiteral(":/images/%1.png").arg(QLatin1String(name)));
        // Each of the four waveform images in the images resource must be 39 by 18 pixels.
        QCOMPARE(icon.size(), QSize(39, 18));
    }
}

void TestModulationPage::panelLampsFollowOnlyReports()
{
    ModulationRemoteControl panel;
    QSignalSpy wavelength(&panel, &ModulationRemoteControl::wavelengthModulationChanged);
    IndicatorButton* button = panel.wavelengthModulationButton();
    const Indicator::Color off = button->indicator()->color();
    // Two toggles emit true and then false, yet the lamp keeps its starting color: user clicks
    // alone never light it.
    button->toggleState();
    button->toggleState();
    QCOMPARE(wavelength.count(), 2);
    QCOMPARE(wavelength.at(0).first().toBool(), true);
    QCOMPARE(wavelength.at(1).first().toBool(), false);
    QCOMPARE(button->indicator()->color(), off);

    // A report changes the lamp without emitting anything.
    panel.setWavelengthModulation(true);
    QCOMPARE(wavelength.count(), 2);
    QVERIFY(button->indicator()->color() != off);
    button->toggleState();
    // After the true report, the next toggle emits false, so the button's state follows the
    // report.
    QCOMPARE(wavelength.last().first().toBool(), false);

    panel.disableAmplitudeModulation(true);
    // disableAmplitudeModulation hides only the amplitude button; the wavelength button stays.
    QVERIFY(panel.amplitudeModulationButton()->isHidden());
    QVERIFY(!button->isHidden());
}

// Creates the application object the widgets need and runs each private slot in order.
QTEST_MAIN(TestModulationPage)
#include "tst_modulationpage.moc"
