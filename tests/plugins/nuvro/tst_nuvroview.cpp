// The Nuvro view on its own, offscreen: what each kind offers, the stored set points of the
// two sliders, the rows the modulation sources and the trigger type show, and which slots report
// a change.
#include "nuvroview.h"

#include "combobox.h"
#include "comboslider.h"
#include "modulationpage.h"
#include "stackwidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Looks a widget up by object name with findChild, which searches all descendants by default. A
// null parent gives nullptr, so a missing page makes the check fail instead of crashing.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    return parent ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
}

// Returns the item texts in list order. A null box gives an empty list.
QStringList items(ComboBox* box)
{
    QStringList texts;
    for (int i = 0; box && i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Uses isHidden rather than isVisible because the view is never shown offscreen, so isVisible
// would be false for every widget. isHidden is true only after an explicit hide. A widget that
// cannot be found counts as not shown.
bool shown(QWidget* parent, const char* name)
{
    QWidget* widget = child<QWidget>(parent, name);
    return widget && !widget->isHidden();
}

} // namespace

// QtTest runs the private slots in declaration order. A slot whose name ends in _data supplies the
// rows for the slot of the same name without the suffix.
class TestNuvroView : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void wavelengthSliderKeepsBothSetPoints();
    void powerSliderKeepsBothSetPoints();
    void wavelengthModulationSourceRows_data();
    void wavelengthModulationSourceRows();
    void amplitudeModulationSourceRows();
    void triggerTypeSwapsTheActionRowsWithoutEmitting();
    void checkBoxSlotsReportTheirChange();
    void readoutsAndHiddenLogger();
    void disablePowerFeaturesReturnsToTheControlPage();
};

// One row per kind. The sources column lists the items of the wavelength modulation source list.
// The scales column gives the number of scales the wavelength slider offers. The lastPages column
// says whether the auto-start page and the view page can be reached.
void TestNuvroView::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<int>("scales");
    QTest::addColumn<bool>("lastPages");
    QTest::newRow("Nuvro") << int(NuvroView::Nuvro) << QStringLiteral("Melqui\nNUVRO")
                           << QStringList{"Internal", "External", "Both"} << 2 << true;
    QTest::newRow("Tivmo") << int(NuvroView::Tivmo) << QStringLiteral("Melqui\nTIVMO") << QStringList{"External"}
                           << 2 << true;
    QTest::newRow("group") << int(NuvroView::Group) << QStringLiteral("NUVRO\nmulti") << QStringList() << 1
                           << false;
}

void TestNuvroView::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, header);
    QFETCH(QStringList, sources);
    QFETCH(int, scales);
    QFETCH(bool, lastPages);
    NuvroView view(kind);
    QCOMPARE(view.tinyHeaderLabel()->text(), header);
    QCOMPARE(view.pageStack()->currentIndex(), 0);
    // The stack always has seven pages, whatever the kind. A group loses access to the last pages
    // but keeps the pages themselves.
    QCOMPARE(view.pageStack()->count(), 7);
    QCOMPARE(items(child<ComboBox>(view.wavelengthModulationPage(), "sourceList")), sources);
    QCOMPARE(items(child<ComboBox>(view.amplitudeModulationPage(), "sourceList")),
             (QStringList{"Internal", "External"}));
    QCOMPARE(view.getSettingsPageAccess(NuvroView::AutoStartPage), lastPages);
    QCOMPARE(view.getSettingsPageAccess(NuvroView::ViewPage), lastPages);
    // The trigger page stays reachable for every kind, the group included.
    QVERIFY(view.getSettingsPageAccess(NuvroView::TriggerPage));

    // A group's slider offers the offset alone: asking for the wavelength scale keeps it.
    auto* slider = child<ComboSlider>(&view, "wavelengthSlider");
    view.setWavelengthOffsetRange(-30, 30);
    view.setWavelengthRange(1549, 1551);
    view.setWavelengthOffset(-1.5);
    view.setWavelength(1550.5);
    view.setWavelengthScaleIndex(1);
    // With two scales, index 1 selects the wavelength scale, and the slider shows 1550.5, which
    // lies inside 1549-1551. With one scale the index stays 0 and the slider keeps showing the
    // -1.5 offset.
    QCOMPARE(slider->scaleIndex(), scales - 1);
    QCOMPARE(slider->value(), scales == 2 ? 1550.5 : -1.5);
    // A group shows neither the actual wavelength readout nor the output power readout.
    QCOMPARE(shown(&view, "actualWavelength"), kind != NuvroView::Group);
    QCOMPARE(shown(&view, "outputPower"), kind != NuvroView::Group);

    // Both status panels start shown, their boxes checked; the amplitude page keeps its Gain
    // slider hidden, the wavelength page relays its gain.
    QVERIFY(shown(&view, "moduleInfoPanel"));
    QVERIFY(shown(&view, "measurementsPanel"));
    QVERIFY(child<QCheckBox>(&view, "moduleInfoBox")->isChecked());
    QVERIFY(child<QWidget>(view.amplitudeModulationPage(), "modulationGainSlider")->isHidden());
    QVERIFY(!child<QWidget>(view.wavelengthModulationPage(), "modulationGainSlider")->isHidden());
    // The second frequency slider and the file import button stay hidden on the wavelength page
    // for every kind.
    QVERIFY(child<QWidget>(view.wavelengthModulationPage(), "frequency1Slider")->isHidden());
    QVERIFY(child<QWidget>(view.wavelengthModulationPage(), "importFileButton")->isHidden());
}

// Each set point is stored, shown only while its scale is selected, and shown again on a switch;
// a user value goes out in the unit of its scale.
void TestNuvroView::wavelengthSliderKeepsBothSetPoints()
{
    NuvroView view(NuvroView::Nuvro);
    auto* slider = child<ComboSlider>(&view, "wavelengthSlider");
    // The ranges come first, and each set point lies inside its range: -2.5 within -30..30, and
    // 1550.0 within 1549.97..1550.03.
    view.setWavelengthOffsetRange(-30, 30);
    view.setWavelengthRange(1549.97, 1550.03);
    view.setWavelengthOffset(-2.5);
    view.setWavelength(1550.0);
    // Index 0 is the offset scale. It is selected by default, so the slider shows the offset even
    // though setWavelength was called last.
    QCOMPARE(slider->scaleIndex(), 0);
    QCOMPARE(slider->value(), -2.5);
    view.setWavelengthScaleIndex(1);
    QCOMPARE(slider->value(), 1550.0);

    // The spies are created after the set-up calls, so they count only what the user entries and
    // the scale switches emit.
    QSignalSpy nm(&view, &NuvroView::wavelengthChanged);
    QSignalSpy pm(&view, &NuvroView::wavelengthOffsetChanged);
    QSignalSpy scale(&view, &NuvroView::wavelengthScaleChanged);
    // On the wavelength scale a user value goes out as wavelengthChanged alone.
    view.newWavelengthValue(1550.01);
    QCOMPARE(nm.count(), 1);
    QCOMPARE(pm.count(), 0);
    view.setWavelengthScaleIndex(0);
    QCOMPARE(slider->value(), -2.5);
    // On the offset scale, the entry of 3.0 goes out as wavelengthOffsetChanged.
    view.newWavelengthValue(3.0);
    QCOMPARE(pm.count(), 1);
    view.setWavelengthScaleIndex(1);
    // Switching back shows 1550.01, not 1550.0. The user entry was stored as the new wavelength
    // set point as well as being emitted.
    QCOMPARE(slider->value(), 1550.01);
    // Selecting a scale from code never emits wavelengthScaleChanged.
    QCOMPARE(scale.count(), 0);
}

void TestNuvroView::powerSliderKeepsBothSetPoints()
{
    NuvroView view(NuvroView::Nuvro);
    auto* slider = child<ComboSlider>(&view, "powerSlider");
    // Unit index 0 is dBm and index 1 is mW. Both set points lie inside their ranges: 10 in
    // -10..17 and 12.5 in 1..50.
    view.setPowerRangeDbm(-10, 17);
    view.setPowerRangeMw(1, 50);
    view.setPowerControlDbm(10.0);
    view.setPowerControlMw(12.5);
    QCOMPARE(slider->value(), 10.0);
    view.setPowerUnitIndex(1);
    QCOMPARE(slider->value(), 12.5);
    QSignalSpy mw(&view, &NuvroView::powerMwChanged);
    QSignalSpy dbm(&view, &NuvroView::powerDbmChanged);
    // An entry on the mW scale emits powerMwChanged only.
    view.newPowerValue(20.0);
    QCOMPARE(mw.count(), 1);
    QCOMPARE(dbm.count(), 0);
    view.setPowerUnitIndex(0);
    // Returning to dBm shows 10 again, so the mW entry left the dBm set point untouched.
    QCOMPARE(slider->value(), 10.0);
}

// Index 0 is internal, 1 is external and 2 is both. The generator column covers the signal type,
// frequency and amplitude rows. The signal output row appears only for the internal source.
void TestNuvroView::wavelengthModulationSourceRows_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("generator");
    QTest::addColumn<bool>("signalOutput");
    QTest::newRow("internal") << 0 << true << true;
    QTest::newRow("external") << 1 << false << false;
    QTest::newRow("both") << 2 << true << false;
}

void TestNuvroView::wavelengthModulationSourceRows()
{
    QFETCH(int, source);
    QFETCH(bool, generator);
    QFETCH(bool, signalOutput);
    NuvroView view(NuvroView::Nuvro);
    QWidget* page = view.wavelengthModulationPage();
    // A source set from the module must not be echoed back as a change request.
    QSignalSpy relayed(&view, &NuvroView::wavelengthModulationSourceChanged);
    view.setWavelengthModulationSource(source);
    QCOMPARE(child<ComboBox>(page, "sourceList")->currentIndex(), source);
    QCOMPARE(shown(page, "signalTypeList"), generator);
    QCOMPARE(shown(page, "frequencySlider"), generator);
    QCOMPARE(shown(page, "amplitudeSlider"), generator);
    QCOMPARE(shown(page, "signalOutputList"), signalOutput);
    QVERIFY(shown(page, "couplingList"));
    QVERIFY(shown(page, "rangeList"));
    QVERIFY(relayed.isEmpty());
    // Another index changes nothing.
    view.newWavelengthModulationSource(7);
    QCOMPARE(shown(page, "signalTypeList"), generator);
}

void TestNuvroView::amplitudeModulationSourceRows()
{
    NuvroView view(NuvroView::Nuvro);
    QWidget* page = view.amplitudeModulationPage();
    // Setting the external source first means the later switch to the internal source proves that
    // the generator rows come back.
    view.setAmplitudeModulationSource(1);
    for (const char* name : {"signalTypeList", "frequencySlider", "offsetSlider"})
        QVERIFY2(!shown(page, name), name);
    view.setAmplitudeModulationSource(0);
    for (const char* name : {"signalTypeList", "frequencySlider", "offsetSlider"})
        QVERIFY2(shown(page, name), name);
    // The second frequency slider stays hidden on the amplitude page for either source.
    QVERIFY(!shown(page, "frequency1Slider"));
}

void TestNuvroView::triggerTypeSwapsTheActionRowsWithoutEmitting()
{
    NuvroView view(NuvroView::Nuvro);
    // Both rows until a type is set.
    QVERIFY(shown(&view, "triggerInputAction"));
    QVERIFY(shown(&view, "triggerOutputSource"));
    QSignalSpy type(&view, &NuvroView::triggerTypeChanged);
    // Type 1 hides the input action row together with its label and keeps the output source row.
    // Type 0 does the reverse.
    view.setTriggerType(1);
    QVERIFY(!shown(&view, "triggerInputAction"));
    QVERIFY(!shown(&view, "triggerInputActionLabel"));
    QVERIFY(shown(&view, "triggerOutputSource"));
    QVERIFY(shown(&view, "triggerOutputSourceLabel"));
    QCOMPARE(child<ComboBox>(&view, "triggerType")->currentIndex(), 1);
    // A trigger mode change leaves the rows the type chose unchanged.
    view.newTriggerMode(2);
    QVERIFY(shown(&view, "triggerOutputSource"));
    view.setTriggerType(0);
    QVERIFY(shown(&view, "triggerInputAction"));
    QVERIFY(!shown(&view, "triggerOutputSource"));
    // None of the calls, whether type or mode, emits triggerTypeChanged, because all of them come
    // from code.
    QVERIFY(type.isEmpty());
}

// The auto-start box shows the module's setting without asking for it; the user's click asks.
// The view options report a change the slots make, and only a change.
void TestNuvroView::checkBoxSlotsReportTheirChange()
{
    NuvroView view(NuvroView::Nuvro);
    QSignalSpy autoStart(&view, &NuvroView::autoStartChanged);
    // Setting auto-start from code checks the box but emits nothing.
    view.setAutoStart(true);
    QVERIFY(child<QCheckBox>(&view, "autoStart")->isChecked());
    QCOMPARE(autoStart.count(), 0);
    // The click turns the checked box off, so the single emission carries false.
    child<QCheckBox>(&view, "autoStart")->click();
    QCOMPARE(autoStart.count(), 1);
    QCOMPARE(autoStart.first().at(0).toBool(), false);
    QSignalSpy info(&view, &NuvroView::moduleInfoViewChanged);
    // The panel starts shown, as kinds checks, so hiding it is a change and counts once.
    view.setModuleInfoView(false);
    QVERIFY(!shown(&view, "moduleInfoPanel"));
    QCOMPARE(info.count(), 1);
}

void TestNuvroView::readoutsAndHiddenLogger()
{
    NuvroView view(NuvroView::Nuvro);
    // The actual wavelength shows four decimals, so 1550.5 becomes "1550.5000 nm".
    view.setActualWavelength(1550.5);
    QCOMPARE(child<QLabel>(&view, "actualWavelength")->text(), QStringLiteral("1550.5000 nm"));
    view.setOutputPowerDbm(-3.456);
    view.setOutputPowerMw(0.5);
    // The two power readings are the two items of one combo box, each with two decimals, so -3.456
    // becomes -3.46.
    QCOMPARE(items(child<ComboBox>(&view, "outputPower")), (QStringList{"-3.46 dBm", "0.50 mW"}));
    view.setModuleTemperature(23.46);
    // The temperature shows one decimal with a degree sign, so 23.46 becomes 23.5.
    QCOMPARE(child<QLabel>(&view, "temperature")->text(), QStringLiteral("23.5 \u00B0C"));
    view.setAddress(15);
    QCOMPARE(view.headerLabel()->text(), QStringLiteral("15"));

    QSignalSpy interval(&view, &NuvroView::sampleIntervalChanged);
    // The interval is truncated toward zero: 2.9 gives 2 and -2.9 gives -2, not -3. A negative
    // value is passed on as it is.
    view.newLogSampleIntervalValue(2.9);
    view.newLogSampleIntervalValue(-2.9);
    QCOMPARE(interval.count(), 2);
    QCOMPARE(interval.at(0).at(0).toInt(), 2);
    QCOMPARE(interval.at(1).at(0).toInt(), -2);
    // Turning the data logger on and setting an interval does not reveal the logger button or the
    // interval row.
    view.setDataLogger(true);
    view.setSampleInterval(5);
    QVERIFY(!shown(&view, "dataLoggerButton"));
    QVERIFY(!shown(&view, "sampleInterval"));
}

void TestNuvroView::disablePowerFeaturesReturnsToTheControlPage()
{
    NuvroView view(NuvroView::Nuvro);
    view.setControlPage(NuvroView::TriggerPage);
    QCOMPARE(view.pageStack()->currentIndex(), int(NuvroView::TriggerPage));
    // Hiding the power features also moves the stack from the trigger page back to page 0.
    view.disablePowerFeatures(true);
    QVERIFY(!shown(&view, "powerWidget"));
    QCOMPARE(view.pageStack()->currentIndex(), 0);
    // Showing the power features again brings the power widget back. The page is not checked
    // afterwards.
    view.setPowerFeaturesVisible(true);
    QVERIFY(shown(&view, "powerWidget"));
}

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestNuvroView)
#include "tst_nuvroview.moc"
