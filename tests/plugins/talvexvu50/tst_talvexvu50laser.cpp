// The VU-50 plug-in in the program's own setting: the shared plug-in fixture loads the built
// plug-in through the extension catalogue, connects the simulated laser through the device
// handler and its start-up sequence, and reads back what reached the wire.
#include "pluginfixture.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "indicatorbutton.h"
#include "indicator.h"
#include "mainview.h"
#include "remotecontrol.h"
#include "simdevice.h"

#include <QtTest>

namespace {

const QString kPort = QStringLiteral("VU50");

} // namespace

class TstTalvexVU50Laser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void startsThroughTheDeviceHandler();
    void errorShownThenClosedWhileConnected();

private:
    std::unique_ptr<PluginFixture> fixture;
};

void TstTalvexVU50Laser::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TstTalvexVU50Laser::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    PluginFixture::clearSettings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TstTalvexVU50Laser::startsThroughTheDeviceHandler()
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEXVU50_PLUGIN_FILE));
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral("talvexvu50.json")));
    QVERIFY(fixture->connectAll());

    DHExtension* ext = fixture->extension(kPort, 1);
    QVERIFY(ext);
    QCOMPARE(ext->metaObject()->className(), "TalvexVU50Ext");
    QTRY_VERIFY(ext->extIsReady());
    // The sub-modules hang under the laser in the device selector.
    DeviceData* board = fixture->deviceItem(kPort, 1);
    const QList<DeviceData*> below = fixture->tree()->dataGetAllDeviceData(static_cast<DHDataItem*>(board));
    for (quint8 address = 2; address <= 6; ++address)
        QVERIFY2(below.contains(fixture->deviceItem(kPort, address)), qPrintable(QString::number(address)));

    // The strip's emission button asks for emission with the laser's one booster.
    std::unique_ptr<QWidget> strip(ext->extRemoteControl());
    auto* panel = qobject_cast<RemoteControl*>(strip.get());
    QVERIFY(panel);
    fixture->clearFrames();
    QMetaObject::invokeMethod(panel, "setEmissionRC", Q_ARG(bool, true));
    QTRY_COMPARE(fixture->writes(kPort, 1, 0x30), QList<QByteArray>({hexBytes("04")}));
    QVERIFY(fixture->disconnectAll());
}

// An error the laser reports reaches the application log and turns the shown panel's status
// lamp red; then the program closes while the laser is still connected and its panel shown.
void TstTalvexVU50Laser::errorShownThenClosedWhileConnected()
{
    fixture = std::make_unique<PluginFixture>(QStringLiteral(TALVEXVU50_PLUGIN_FILE));
    QVERIFY(fixture->addSimulatedBus(kPort, QStringLiteral("talvexvu50.json")));
    QVERIFY(fixture->connectAll());
    DHExtension* ext = fixture->extension(kPort, 1);
    QVERIFY(ext);
    QTRY_VERIFY(ext->extIsReady());
    fixture->selectItem(fixture->deviceItem(kPort, 1));
    QTRY_VERIFY(fixture->view(kPort, 1));
    auto* lamp = fixture->view(kPort, 1)->findChild<Indicator*>(QStringLiteral("statusIndicator"));
    QVERIFY(lamp);
    QTRY_COMPARE(lamp->color(), Indicator::Green);

    // Error 0x0002: the interlock opened while emission was on.
    fixture->simDevice(kPort, 1)->setRegister(0x67, QByteArray::fromHex("02000000"));
    QTRY_COMPARE(lamp->color(), Indicator::Red);
    const QString line = QStringLiteral("Talvex VU50 error: Interlock opened while emission on.");
    QTRY_VERIFY(std::any_of(fixture->appLogLines().cbegin(), fixture->appLogLines().cend(),
                                         [&line](const QString& l) { return l.endsWith(line); }));

    // Closing while connected runs the shut-down sequence with the panel on screen.
    const QStringList warnings = fixture->connectionWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    fixture.reset();
}

QTEST_MAIN(TstTalvexVU50Laser)
#include "tst_talvexvu50laser.moc"
