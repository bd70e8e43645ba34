// The Dusmar main laser end to end: the built plug-in, loaded by the extension catalogue, runs
// against the product's simulated device set (main board 1, front panel 2, booster 3, pulse
// picker 4).
#include "comboslider.h"
#include "devicedata.h"
#include "fieldmark.h"
#include "lineeditnumber.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "dhextensionid.h"
#include "dhextsynchronizer.h"
#include "indicator.h"
#include "mainview.h"
#include "marvoplugininterface.h"
#include "pluginfixture.h"
#include "productstart.h"
#include "remotecontrol.h"
#include "simbus.h"
#include "simdevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QPluginLoader>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Name of the first laser's bus. port() adds a number from the second laser on.
const QString kPort = QStringLiteral("Dusmar");
// Extension identifier of the Dusmar main extension. The shared synchroniser carries it as its
// name.
const QString kDusmarId = QStringLiteral("3E8AC240FB6DDC1CE354393D5861E039");

} // namespace

class TestDusmar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void descriptorIdentifierAndFactory();
    void readyWithTheDusmarView();
    void emissionRequestsAgainstReportedStates_data();
    void emissionRequestsAgainstReportedStates();
    void interlockPowerFailure();
    void missingBoosterIsReportedEachTurn();
    void twoLasersShareOneSynchroniser();
    void typedSetPointOutsideItsRangeWritesNothing_data();
    void typedSetPointOutsideItsRangeWritesNothing();

private:
    // Loads the set on the given number of buses, lets prepare change the first, connects; waits
    // for ready when asked.
    bool start(const std::function<void(SimBus*)>& prepare = {}, bool waitReady = true, int lasers = 1);
    // Laser index 0 uses "Dusmar", index 1 "Dusmar2", index 2 "Dusmar3". The laser's main board is
    // at address 1 on every bus.
    static QString port(int laser) { return laser == 0 ? kPort : kPort + QString::number(laser + 1); }
    // Only the first laser's extension is reached through this helper; view() takes a laser index.
    DHExtension* ext() const { return fixture->extension(kPort, 1); }
    MainView* view(int laser = 0) const { return fixture->view(port(laser), 1); }

    std::unique_ptr<PluginFixture> fixture;
};

void TestDusmar::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestDusmar::init()
{
    PluginFixture::clearSettings();
}

// Warnings are gathered before the fixture is destroyed and checked after it, so a failing check
// still leaves no fixture behind.
void TestDusmar::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// One bus per laser, each loaded with the same device set. prepare reaches only the first bus, as
// its declaration says.
bool TestDusmar::start(const std::function<void(SimBus*)>& prepare, bool waitReady, int lasers)
{
    QStringList ports;
    for (int i = 0; i < lasers; ++i)
        ports.append(port(i));
    return startProduct(fixture, QStringLiteral(DUSMAR_PLUGIN_FILE), ports, QStringLiteral("dusmar.json"), prepare, waitReady);
}

void TestDusmar::descriptorIdentifierAndFactory()
{
    // The plug-in is loaded directly here, apart from the fixture, to read its metadata and
    // identifiers.
    QPluginLoader loader(QStringLiteral(DUSMAR_PLUGIN_FILE));
    auto* plugin = qobject_cast<MarvoPluginInterface*>(loader.instance());
    QVERIFY2(plugin, qPrintable(loader.errorString()));
    QCOMPARE(loader.metaData().value(QStringLiteral("className")).toString(), QStringLiteral("DusmarLib"));
    const QList<DHExtensionId> ids = plugin->extensionIds();
    QCOMPARE(ids.size(), 1);
    // extensionId(1) is the form compared throughout the tests. The descriptor must also name its
    // library file and version and list one device type, 0x80.
    QCOMPARE(ids.first().extensionId(1), kDusmarId);
    QCOMPARE(ids.first().libraryFile, QStringLiteral("DusmarPlugin.dll"));
    QCOMPARE(ids.first().version, QStringLiteral("1.3.3.1700"));
    QCOMPARE(ids.first().deviceTypes.size(), 1);
    QCOMPARE(ids.first().deviceTypes.first().deviceType, quint16(0x80));

    // The Talvex plug-in's identifiers create nothing here.
    QVERIFY(createsNothingForTheOthers(plugin, QStringLiteral(TALVEX_PLUGIN_FILE)));

    const QString notes = plugin->releaseNotes();
    // The notes use CRLF line ends: they open with an empty line and the plug-in title, and close
    // with a 79-dash rule and a final CRLF.
    QVERIFY2(notes.startsWith(QStringLiteral("\r\nDusmar plugin release notes\r\n    1.3.3   ")), qPrintable(notes));
    QVERIFY(notes.endsWith(QString(79, QLatin1Char('-')) + QStringLiteral("\r\n")));
}

void TestDusmar::readyWithTheDusmarView()
{
    QVERIFY(start());
    // The fixture must have created this plug-in's own class for the main board, with the Dusmar
    // identifier.
    QCOMPARE(ext()->metaObject()->className(), "DusmarMainExt");
    QCOMPARE(ext()->extGetExtensionId().extensionId(1), kDusmarId);
    // Front panel, booster and pulse picker hang under the laser.
    for (quint8 address : {2, 3, 4})
        QCOMPARE(fixture->deviceItem(kPort, address)->dhParent(SelectorChain),
                 static_cast<DHDataItem*>(fixture->deviceItem(kPort, 1)));

    MainView* v = view();
    // The small header shows two lines, a vendor line and the product name.
    QCOMPARE(v->tinyHeaderLabel()->text(), QStringLiteral("Vantor\nDusmar"));
    // The main board's run time (7200 s).
    QTRY_COMPARE(widgetNamed<QLabel>(v, "runtimeValue")->text(), QStringLiteral("2 hours"));
    // The empty user text shows the product name and is not written back.
    QTRY_COMPARE(widgetNamed<QWidget>(v, "userTextField")->property("text").toString(), QStringLiteral("Dusmar"));
    // An empty list is expected: filling the field with the product name for display must not
    // count as a user edit.
    QCOMPARE(fixture->writes(kPort, 1, 0x6C), QList<QByteArray>());

    // The View page offers no boxes for the measurements the Dusmar does not show.
    for (const char* box : {"powerMonitorViewBox", "reflectionViewBox", "inputMonitorViewBox", "serviceCounterViewBox"})
        QVERIFY2(widgetNamed<QCheckBox>(v, box)->isHidden(), box);
    // These boxes stay visible, the counterpart of the hidden ones just checked.
    for (const char* box : {"powerlockViewBox", "systemInfoViewBox", "pumpCurrentViewBox", "pumpTemperatureViewBox",
                            "runtimeViewBox"})
        QVERIFY2(!widgetNamed<QCheckBox>(v, box)->isHidden(), box);
}

void TestDusmar::emissionRequestsAgainstReportedStates_data()
{
    // reported is the emission register value the main board shows before the request; written is
    // the single write the request must cause.
    QTest::addColumn<bool>("twoBoosters");
    QTest::addColumn<QByteArray>("reported");
    QTest::addColumn<bool>("request");
    QTest::addColumn<QByteArray>("written");
    // On is 1 + the boosters of the module list; a request is the state asked for.
    QTest::newRow("off, on asked") << false << hexBytes("00") << true << hexBytes("02");
    QTest::newRow("on, off asked") << false << hexBytes("02") << false << hexBytes("00");
    // Asking for the state already reported still writes it. The request is sent as asked, not
    // dropped.
    QTest::newRow("off, off asked") << false << hexBytes("00") << false << hexBytes("00");
    QTest::newRow("on, on asked") << false << hexBytes("02") << true << hexBytes("02");
    // With a second booster in the module list, on becomes 03 instead of 02.
    QTest::newRow("two boosters") << true << hexBytes("00") << true << hexBytes("03");
}

void TestDusmar::emissionRequestsAgainstReportedStates()
{
    QFETCH(bool, twoBoosters);
    QFETCH(QByteArray, reported);
    QFETCH(bool, request);
    QFETCH(QByteArray, written);
    // The extra booster is set up before the first connection so the start-up sees two boosters in
    // the module list.
    QVERIFY(start([twoBoosters](SimBus* bus) {
        if (!twoBoosters)
            return;
        // Register 0x71 of the main board is replaced by a module list that names the second
        // booster.
        bus->device(1)->setRegister(0x71, hexBytes("80616A646A"));
        // The second booster is a new simulated device of type 0x6A at address 5.
        auto second = bus->addDevice(5, 0x6A);
        second->addStandardRegisters();
        const auto registers = bus->device(3)->registers();
        for (auto it = registers.cbegin(); it != registers.cend(); ++it) {
            // Registers 0x61–0x6E keep the standard values just added; every other register is
            // copied from the booster at address 3.
            if (it.key() < 0x61 || it.key() > 0x6E)
                second->setRegister(it.key(), it.value());
        }
    }));
    auto* remote = qobject_cast<RemoteControl*>(view()->remoteControlWidget());
    QVERIFY(remote);
    fixture->simDevice(kPort, 1)->setRegister(0x30, reported);
    // The panel must show the reported state before the request, so the request is judged against
    // a known state. Clearing frames afterwards leaves only the request's write.
    QTRY_COMPARE(remote->getEmission(), reported != hexBytes("00"));
    fixture->clearFrames();

    // The signal is emitted as the panel would emit it on a user's click.
    emit remote->emissionChangedByRC(request);
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>{written});
}

void TestDusmar::interlockPowerFailure()
{
    QVERIFY(start());
    // Register 0x32 of the main board is set to 00 06; the view must show the power-failure text
    // with a red lamp.
    fixture->simDevice(kPort, 1)->setRegister(0x32, hexBytes("0006"));
    MainView* v = view();
    QTRY_COMPARE(widgetNamed<QLabel>(v, "statusText")->text(), QStringLiteral("Interlock: Power failure"));
    QCOMPARE(widgetNamed<Indicator>(v, "interlockIndicator")->color(), Indicator::Red);
    // The interlock reset button stays hidden for this state.
    QVERIFY(widgetNamed<QWidget>(v, "interlockResetButton")->isHidden());
}

void TestDusmar::missingBoosterIsReportedEachTurn()
{
    // The module list is changed before connecting so no booster is found. waitReady is false
    // because the laser is expected never to get ready.
    QVERIFY(start([](SimBus* bus) { bus->device(1)->setRegister(0x71, hexBytes("80610064")); }, false));
    // At least two messages show the failure is reported again on a later turn, not only once.
    QTRY_VERIFY(ext() && ext()->extGetMessages().size() >= 2);
    QVERIFY(!ext()->extIsReady());
    for (const QString& message : ext()->extGetMessages())
        QVERIFY2(message.endsWith(QLatin1String(" Unable to detect Booster module")), qPrintable(message));
}

void TestDusmar::twoLasersShareOneSynchroniser()
{
    // Two lasers on two buses must share a single synchroniser, named by the extension identifier
    // and of the plug-in's own class.
    QVERIFY(start({}, true, 2));
    const QList<DHExtSynchronizer*> synchronizers = fixture->tree()->findChildren<DHExtSynchronizer*>();
    QCOMPARE(synchronizers.size(), 1);
    QCOMPARE(synchronizers.first()->name, kDusmarId);
    QCOMPARE(synchronizers.first()->metaObject()->className(), "DusmarMainExtSynchronizer");

    // A click on the first laser's box must change the box and the row on every laser's view
    // through the shared synchroniser.
    widgetNamed<QCheckBox>(view(0), "runtimeViewBox")->click();
    for (int laser : {0, 1}) {
        QVERIFY(widgetNamed<QCheckBox>(view(laser), "runtimeViewBox")->isChecked());
        QVERIFY(!widgetNamed<QWidget>(view(laser), "runtimeRow")->isHidden());
    }
}


void TestDusmar::typedSetPointOutsideItsRangeWritesNothing_data()
{
    // accepted is an in-range value entered after the refused text; bytes is the single write it
    // must cause.
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("accepted");
    QTest::addColumn<int>("registerId");
    QTest::addColumn<QByteArray>("bytes");

    // A typo must not send the laser to full power: 150 % is refused, not sent as 100 %.
    QTest::newRow("power 150 %") << "powerSlider" << "150" << 60.0 << 0x37 << hexBytes("5802");
    // Values just above 100 and below 0 are refused like 150. An emptied field is refused too and
    // does not count as zero.
    QTest::newRow("power 100.5 %") << "powerSlider" << "100.5" << 60.0 << 0x37 << hexBytes("5802");
    QTest::newRow("power -5 %") << "powerSlider" << "-5" << 60.0 << 0x37 << hexBytes("5802");
    QTest::newRow("power emptied") << "powerSlider" << "" << 60.0 << 0x37 << hexBytes("5802");
    // The current slider has the same 0–100 % range; 7.25 is expected as 49 00.
    QTest::newRow("current 150 %") << "currentSlider" << "150" << 7.25 << 0x38 << hexBytes("4900");
}

// Through the real view on the simulated set: a typed set point outside its range reaches no
// register and the field says why; the next entry that fits is the one write.
void TestDusmar::typedSetPointOutsideItsRangeWritesNothing()
{
    QFETCH(QString, widget);
    QFETCH(QString, typed);
    QFETCH(double, accepted);
    QFETCH(int, registerId);
    QFETCH(QByteArray, bytes);

    QVERIFY(start());
    auto* slider = view()->findChild<ComboSlider*>(widget);
    QVERIFY2(slider, qPrintable(widget));
    QCOMPARE(slider->unitIndex(), 1); // percent
    // The test waits for a read value so that before holds the module's set point, not the
    // slider's initial value.
    QTRY_VERIFY(slider->value() > 0.0);
    const double before = slider->value();
    fixture->clearFrames();

    LineEditNumber* input = slider->getLineInput();
    PluginFixture::enterText(input, typed);
    // The refused entry is marked on the field, its tooltip gives the range, and the slider keeps
    // its value.
    QVERIFY(FieldMark::isMarked(input));
    QCOMPARE(input->toolTip(), QStringLiteral("Allowed range: 0 to 100 %"));
    QCOMPARE(slider->value(), before);

    PluginFixture::enterValue(slider, accepted);
    // 60 % is expected as 58 02, which is 600 low byte first.
    QTRY_COMPARE(fixture->writes(kPort, 1, quint8(registerId)), QList<QByteArray>{bytes});
    // allWrites lists every write on the bus, here as "1:37=5802". The accepted entry must be the
    // only one, so the refused text sent nothing.
    QCOMPARE(fixture->allWrites(kPort), QStringList{QStringLiteral("1:%1=%2")
                                                        .arg(registerId, 2, 16, QLatin1Char('0'))
                                                        .arg(QString::fromLatin1(bytes.toHex()))});
}

QTEST_MAIN(TestDusmar)
#include "tst_dusmar.moc"
