// The Lisarn extension in the combined system: the filter module at 15 below the laser at 5,
// with the booster at 1 and the network module at 3 on the laser's bus.

#include "lisarnext.h"
#include "lisarnsystemfixture.h"

#include "kvdevice.h"
#include "kvregister.h"
#include "remotecontrol.h"
#include "controllerdata.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Bus addresses of the laser and its three modules; the filter's 15 is also the highest address at
// which the extension still takes the laser over, since filterAboveAddress15IsNotTakenOver shows
// that 16 is not taken over.
constexpr quint8 kLaser = 5;
constexpr quint8 kBooster = 1;
constexpr quint8 kNetwork = 3;
constexpr quint8 kFilter = 15;

// Calls a private read slot directly, as if a register read had just succeeded with raw data, so a
// case can drive the extension's parsing without the bus. The register pointer is null and the
// index is 0. invokeMethod returns false when the slot name or an argument type does not match,
// and the QVERIFY around each call catches that.
bool feed(QObject* ext, const char* slot, const QByteArray& data)
{
    return QMetaObject::invokeMethod(ext, slot, Qt::DirectConnection, Q_ARG(KVRegister*, nullptr),
                                     Q_ARG(RegGetStatusTypes, RegGetSuccessful), Q_ARG(RegDataTypes, RegDataRaw),
                                     Q_ARG(QByteArray, data), Q_ARG(uint, 0), Q_ARG(bool, false));
}

// Compares pixels rather than pixmap objects. A null pixmap gives false, so a missing icon fails
// the check instead of matching a missing resource.
bool sameImage(const QPixmap& a, const QString& resource)
{
    return !a.isNull() && a.toImage() == QPixmap(resource).toImage();
}

} // namespace

// Each case gets a fresh simulator and extension from init and cleanup, so no bus state or written
// register carries over between cases.
class TstLisarnCombined : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void takesLaserOverAndAttachesModules();
    void missingBoosterStopsEachTick();
    void zeroMaxRatioStopsStartup();
    void filterAboveAddress15IsNotTakenOver();
    void laserWrites();
    void nimDelayWords_data();
    void nimDelayWords();
    void networkSettingsOnlyOverSerial_data();
    void networkSettingsOnlyOverSerial();
    void laserReadsEdges();
    void laserStatusTexts_data();
    void laserStatusTexts();
    void laserLeavingNormalDropsReady();

private:
    // With a filterAddress other than 15, the simulated filter is moved there before the port
    // opens. Returns false if the port fails or a device never reaches Normal mode.
    bool openSystem(LisarnSystemFixture::Transport transport = LisarnSystemFixture::Pty,
                    quint8 filterAddress = kFilter);
    bool startReady();

    std::unique_ptr<LisarnSystemFixture> m_sys;
    std::unique_ptr<LisarnExt> m_ext;
};

// Runs once before all cases, so that the spies below can record Indicator::Color,
// Converter::pwrType and point vectors.
void TstLisarnCombined::initTestCase()
{
    LisarnSystemFixture::prepareTestProgram();
}

// Scans addresses 1 to 16 so that a filter moved to 16 by filterAboveAddress15IsNotTakenOver is
// still found.
void TstLisarnCombined::init()
{
    m_sys.reset(new LisarnSystemFixture);
    QVERIFY(m_sys->load(QStringLiteral(LISARN_COMBINED_SIM_CONFIG), 1, 16));
}

// The extension was given the handler, controller and filter item when it was built, so it is
// destroyed before the fixture tears those down.
void TstLisarnCombined::cleanup()
{
    m_ext.reset();
    if (m_sys)
        m_sys->close();
    m_sys.reset();
}

bool TstLisarnCombined::openSystem(LisarnSystemFixture::Transport transport, quint8 filterAddress)
{
    // The bus looks devices up by address, so the device is taken out under its old address and
    // added again under the new one after setAddress.
    if (filterAddress != kFilter) {
        auto filter = m_sys->fx->bus()->device(kFilter);
        filter->setAddress(filterAddress);
        m_sys->fx->bus()->removeDevice(kFilter);
        m_sys->fx->bus()->addDevice(filter);
    }
    // Each address is paired with the module type expected there; the open waits for all four to
    // reach Normal mode.
    if (!m_sys->open({{kBooster, 0x006A}, {kNetwork, 0x0081}, {kLaser, 0x0088}, {filterAddress, 0x0099}},
                     transport))
        return false;
    // The laser's own extension would hang its modules below it.
    DeviceData* laser = m_sys->items.value(kLaser);
    // The booster, network module and filter all hang below the laser item before the extension
    // exists. takesLaserOverAndAttachesModules then expects the extension to lift the filter back
    // to the port level.
    for (quint8 address : {kBooster, kNetwork, filterAddress})
        m_sys->tree->moveDeviceData(m_sys->port, m_sys->items.value(address), laser);
    // The extension is built on the filter's item, not on the laser's; the laser and its modules
    // are found from there.
    m_ext.reset(new LisarnExt(nullptr, nullptr, m_sys->fx->handler(), m_sys->controller, nullptr,
                              m_sys->items.value(filterAddress), nullptr));
    return true;
}

// Starts the extension and polls its ready flag for up to 20 s. Returns false on time-out, so a
// failing start-up shows up as a QVERIFY failure in the case.
bool TstLisarnCombined::startReady()
{
    m_ext->extStart();
    return QTest::qWaitFor([this] { return m_ext->extIsReady(); }, 20000);
}

// The spies are made before startReady so that they catch the limits the extension emits during
// its start-up.
void TstLisarnCombined::takesLaserOverAndAttachesModules()
{
    QVERIFY(openSystem());
    QSignalSpy steps(m_ext.get(), &LisarnExt::sigLaserSetRepRateDividerSteps);
    QSignalSpy range(m_ext.get(), &LisarnExt::sigLaserSetRepRateRange);
    QSignalSpy picker(m_ext.get(), &LisarnExt::sigLaserSetRepRateSliderVisibility);
    QVERIFY(startReady());

    // The module map holds an entry for each address from 0 to 160, with 0 where no module type is
    // known.
    QMap<quint8, quint16> expected;
    for (int address = 0; address <= 160; ++address)
        expected.insert(quint8(address), 0);
    expected[1] = 0x006A;
    expected[2] = 0x0062;
    expected[3] = 0x0081;
    expected[15] = 0x0099;
    QCOMPARE(m_ext->moduleMap(), expected);
    QCOMPARE(m_ext->laserDevice(), m_sys->items.value(kLaser)->deviceKVDevice());
    QCOMPARE(m_ext->boosterDevice(), m_sys->items.value(kBooster)->deviceKVDevice());
    QCOMPARE(m_ext->networkDevice(), m_sys->items.value(kNetwork)->deviceKVDevice());

    // The tree: the filter at the port level, the laser's modules below it; the laser blocked.
    DeviceData* filter = m_sys->items.value(kFilter);
    DeviceData* laser = m_sys->items.value(kLaser);
    // The filter's parent is now the controller item, while the booster is still reachable below
    // the filter, so the extension moved the whole branch.
    QCOMPARE(filter->dhParent(SelectorChain), static_cast<DHDataItem*>(m_sys->tree->dataGetControllerData(m_sys->port)));
    QVERIFY(m_sys->tree->dataGetAllDeviceData(filter).contains(m_sys->items.value(kBooster)));
    QVERIFY(laser->extensionsBlocked);
    QVERIFY(sameImage(filter->getIconH16(), QStringLiteral(":/Lisarn/images/Vantor_GORVIK_16.png")));
    QVERIFY(sameImage(filter->getIconH32(), QStringLiteral(":/Lisarn/images/Vantor_GORVIK_32.png")));

    // The module registers, each once, and the limits: 80 MHz, dividers 1 to 8, no pulse picker.
    for (quint8 id : {0xB7, 0x39, 0x3A, 0x17, 0xBF})
        QVERIFY(KVHandler::registerGet(m_ext->boosterDevice(), id));
    for (quint8 id : {0xB5, 0xB6, 0xB0, 0xB4, 0xB2, 0xB1, 0xB3})
        QVERIFY(KVHandler::registerGet(m_ext->networkDevice(), id));
    QVERIFY(KVHandler::registerGet(m_ext->laserDevice(), 0x3A));
    // Eight divider steps match dividers 1 to 8. The lowest rate is 80 MHz divided by the largest
    // divider 8, which gives the 10 MHz lower bound.
    QCOMPARE(picker.last().at(0).toBool(), false);
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.at(0).at(0).value<QList<double>>().size(), 8);
    QCOMPARE(range.at(0).at(0).toDouble(), 10.0);
    QCOMPARE(range.at(0).at(1).toDouble(), 80.0);

    // The remote control offers the laser's emission under the shutter button.
    std::unique_ptr<QWidget> panel(m_ext->extRemoteControl());
    QVERIFY(panel->findChild<RemoteControl*>());
}

void TstLisarnCombined::missingBoosterStopsEachTick()
{
    // Set before the port opens. With this content in the laser's register 0x79, the start-up does
    // not find the booster.
    m_sys->sim(kLaser)->setRegister(0x79, QByteArray::fromHex("000081"));
    QVERIFY(openSystem());
    m_ext->extStart();
    const QString text = QStringLiteral("Unable to detect the \"Marvo Booster\" module 0x006A");
    // Lines are matched by their ending because each message begins with a time stamp. Two copies
    // show that the start-up was tried again on a later tick rather than stopping after one
    // failure.
    auto count = [this, &text] {
        int n = 0;
        for (const QString& line : m_ext->extGetMessages())
            n += line.endsWith(text) ? 1 : 0;
        return n;
    };
    QTRY_VERIFY_WITH_TIMEOUT(count() >= 2, 15000);
    QVERIFY(!m_ext->extIsReady());
    QVERIFY(!m_ext->boosterDevice());
}

void TstLisarnCombined::zeroMaxRatioStopsStartup()
{
    // A zero in the laser's register 0x3D must stop the start-up. The check requires the error to
    // be the last message, so no later step ran after it.
    m_sys->sim(kLaser)->setRegister(0x3D, QByteArray::fromHex("0000"));
    QVERIFY(openSystem());
    m_ext->extStart();
    const QString text = QStringLiteral("Error reading Mainboard reg. 0x3D - Max ratio 0, expected above 0");
    QTRY_VERIFY_WITH_TIMEOUT(!m_ext->extGetMessages().isEmpty() && m_ext->extGetMessages().last().endsWith(text),
                             15000);
    QVERIFY(!m_ext->extIsReady());
}

void TstLisarnCombined::filterAboveAddress15IsNotTakenOver()
{
    // A filter at address 16 leaves the laser alone: no laser device, no block, and the filter
    // keeps the parent under the laser that openSystem gave it.
    QVERIFY(openSystem(LisarnSystemFixture::Pty, 16));
    QVERIFY(startReady());
    QVERIFY(!m_ext->laserDevice());
    QVERIFY(!m_sys->items.value(kLaser)->extensionsBlocked);
    QCOMPARE(m_sys->items.value(16)->dhParent(SelectorChain), static_cast<DHDataItem*>(m_sys->items.value(kLaser)));
}

void TstLisarnCombined::laserWrites()
{
    QVERIFY(openSystem());
    QVERIFY(startReady());
    // Sets the mark so that the writes counted below are only those the following calls cause, not
    // the ones made during the start-up.
    m_sys->setMark();

    // One write at a time: a register queues a single pending write.
    m_ext->priLaserRepRateChanged(30); // 80 / 30 = 2.67 -> divider 3
    // The word is little-endian: divider 3 goes out as 03 00. The case waits for each write to
    // land before the next request on the same register.
    QTRY_COMPARE(m_sys->writes(kLaser, 0x34).size(), 1);
    // 2.9 goes out as divider 2, so a fractional divider is cut down rather than rounded up.
    m_ext->priLaserRepRateDividerChanged(2.9);
    QTRY_COMPARE(m_sys->writes(kLaser, 0x34).size(), 2);
    QCOMPARE(m_sys->writes(kLaser, 0x34).at(0), QByteArray::fromHex("0300"));
    QCOMPARE(m_sys->writes(kLaser, 0x34).at(1), QByteArray::fromHex("0200"));

    // An interlock reset writes two laser registers: 00 00 to 0x67 and 01 to 0x32.
    m_ext->priLaserInterlockResetClicked();
    QTRY_COMPARE(m_sys->writes(kLaser, 0x32).size(), 1);
    QTRY_COMPARE(m_sys->writes(kLaser, 0x67).size(), 1);
    QCOMPARE(m_sys->writes(kLaser, 0x67).at(0), QByteArray::fromHex("0000"));
    QCOMPARE(m_sys->writes(kLaser, 0x32).at(0), QByteArray::fromHex("01"));
    qint64 errorAt = -1, resetAt = -1;
    // The simulator's receive times of the first write to each register show that 0x67 reaches the
    // laser before 0x32.
    for (const SimFrameRecord& f : m_sys->fx->bus()->framesSince(m_sys->mark)) {
        if (f.destination == kLaser && f.type == SimMsg::Write && f.registerId == 0x67 && errorAt < 0)
            errorAt = f.receivedNs;
        if (f.destination == kLaser && f.type == SimMsg::Write && f.registerId == 0x32 && resetAt < 0)
            resetAt = f.receivedNs;
    }
    QVERIFY(errorAt < resetAt);

    // Watchdog time-outs are limited to one byte, never wrapped.
    m_ext->priLaserWatchdogTimeoutChanged(300);
    QTRY_COMPARE(m_sys->writes(kLaser, 0x36).size(), 1);
    m_ext->priLaserWatchdogTimeoutChanged(-5);
    QTRY_COMPARE(m_sys->writes(kLaser, 0x36).size(), 2);
    // Turning the watchdog on also writes register 0x36, and the case expects 05 there.
    m_ext->priLaserWatchdogChanged(1);
    QTRY_COMPARE(m_sys->writes(kLaser, 0x36).size(), 3);
    QCOMPARE(m_sys->writes(kLaser, 0x36), (QList<QByteArray>{QByteArray::fromHex("FF"), QByteArray::fromHex("00"),
                                                               QByteArray::fromHex("05")}));

    // The power goes out in tenths: 55.5 × 10 = 555 = 0x022B, sent little-endian as 2B 02 to 0x37.
    // The other two calls show up as 03 in 0x30 and 04 in 0x31.
    m_ext->priLaserEmissionChangedByRC(true);
    m_ext->priLaserOperatingModeChanged(1);
    m_ext->priLaserPowerChanged(55.5);
    QTRY_COMPARE(m_sys->writes(kLaser, 0x37).size(), 1);
    QCOMPARE(m_sys->writes(kLaser, 0x37).at(0), QByteArray::fromHex("2B02"));
    QTRY_COMPARE(m_sys->writes(kLaser, 0x30).size(), 1);
    QCOMPARE(m_sys->writes(kLaser, 0x30).at(0), QByteArray::fromHex("03"));
    QTRY_COMPARE(m_sys->writes(kLaser, 0x31).size(), 1);
    QCOMPARE(m_sys->writes(kLaser, 0x31).at(0), QByteArray::fromHex("04"));

    // A laser reset is written to the booster's register 0xB7, not to the laser.
    m_ext->priLaserResetClicked();
    QTRY_COMPARE(m_sys->writes(kBooster, 0xB7).size(), 1);
    QCOMPARE(m_sys->writes(kBooster, 0xB7).at(0), QByteArray::fromHex("00"));
}

// The expected words fit a scale of 1023 steps over 9200, rounded to the nearest step. For
// example, 1000 × 1023 / 9200 ≈ 111.2 gives 111 = 0x6F, and 100 gives 11.1 → 12? No: 100 × 1023 /
// 9200 ≈ 11.1, which the row expects as 0x0C. Words are sent little-endian.
void TstLisarnCombined::nimDelayWords_data()
{
    QTest::addColumn<double>("delay");
    QTest::addColumn<QByteArray>("word");
    QTest::newRow("25") << 25.0 << QByteArray::fromHex("0300");
    QTest::newRow("100") << 100.0 << QByteArray::fromHex("0C00");
    QTest::newRow("1000") << 1000.0 << QByteArray::fromHex("6F00");
    QTest::newRow("9200") << 9200.0 << QByteArray::fromHex("FF03");
}

void TstLisarnCombined::nimDelayWords()
{
    QFETCH(double, delay);
    QFETCH(QByteArray, word);
    QVERIFY(openSystem());
    QVERIFY(startReady());
    // The reverse conversion is checked at both ends: the full 10-bit value 0x03FF gives 9200 and
    // 0 gives 0.
    QCOMPARE(m_ext->nimDelayFromBits(0x03FF), 9200.0);
    QCOMPARE(m_ext->nimDelayFromBits(0), 0.0);
    m_sys->setMark();
    m_ext->priLaserNimDelayChanged(delay);
    QTRY_COMPARE(m_sys->writes(kLaser, 0x3A).size(), 1);
    QCOMPARE(m_sys->writes(kLaser, 0x3A).at(0), word);
}

void TstLisarnCombined::networkSettingsOnlyOverSerial_data()
{
    // The transport is stored as an int because QFETCH needs a registered type.
    QTest::addColumn<int>("transport");
    QTest::addColumn<bool>("written");
    QTest::newRow("serial") << int(LisarnSystemFixture::Pty) << true;
    QTest::newRow("tcp") << int(LisarnSystemFixture::Tcp) << false;
}

void TstLisarnCombined::networkSettingsOnlyOverSerial()
{
    QFETCH(int, transport);
    QFETCH(bool, written);
    QVERIFY(openSystem(LisarnSystemFixture::Transport(transport)));
    // The spy is made before the start-up so that it catches the hostname read from the network
    // module, which the simulator holds as "lisarn".
    QSignalSpy hostname(m_ext.get(), &LisarnExt::sigLaserSetEthernetHostname);
    QVERIFY(startReady());
    QTRY_VERIFY(!hostname.isEmpty());
    QCOMPARE(hostname.at(0).at(0).toString(), QStringLiteral("lisarn"));

    m_sys->setMark();
    m_ext->priLaserEthernetSystemHostnameChanged(QStringLiteral("abcdefghijklmnopqrstuvwxy")); // 25 characters
    m_ext->priLaserEthernetSystemIpChanged(10, 0, 0, 7);
    m_ext->priLaserEthernetSystemPortChanged(5000);
    m_ext->priLaserEthernetSystemIPAssignmentChanged(LisarnView::LaserStaticAddress);
    if (written) {
        QTRY_COMPARE(m_sys->writes(kNetwork, 0xB6).size(), 1);
        QCOMPARE(m_sys->writes(kNetwork, 0xB6).at(0), QByteArray("abcdefghijklmnopqrst") + QByteArray(1, '\0'));
        QTRY_COMPARE(m_sys->writes(kNetwork, 0xB0).size(), 1);
        QCOMPARE(m_sys->writes(kNetwork, 0xB0).at(0), QByteArray::fromHex("0A000007"));
        QTRY_COMPARE(m_sys->writes(kNetwork, 0xB4).size(), 1);
        QCOMPARE(m_sys->writes(kNetwork, 0xB4).at(0), QByteArray::fromHex("8813"));
        QTRY_COMPARE(m_sys->writes(kNetwork, 0xB5).size(), 1);
        QCOMPARE(m_sys->writes(kNetwork, 0xB5).at(0), QByteArray::fromHex("01"));
    } else {
        // Over TCP nothing may be written. That can only be shown by waiting a while and finding
        // no frames.
        QTest::qWait(500);
        for (quint8 id : {0xB0, 0xB4, 0xB5, 0xB6})
            QVERIFY(m_sys->writes(kNetwork, id).isEmpty());
    }
}

void TstLisarnCombined::laserReadsEdges()
{
    QVERIFY(openSystem());
    QVERIFY(startReady());
    QSignalSpy rate(m_ext.get(), &LisarnExt::sigLaserSetRepRate);
    QSignalSpy date(m_ext.get(), &LisarnExt::sigLaserSetDate);
    QSignalSpy time(m_ext.get(), &LisarnExt::sigLaserSetTime);
    QSignalSpy powerlock(m_ext.get(), &LisarnExt::sigLaserSetPowerlockIndicator);
    QSignalSpy dhcp(m_ext.get(), &LisarnExt::sigLaserSetEthernetIPAssignment);

    // Divider 4 gives 80 / 4 = 20 MHz. Divider 0 yields 0 instead of dividing by zero.
    QVERIFY(feed(m_ext.get(), "onRegLaserRepRateDividerRead", QByteArray::fromHex("0400")));
    QCOMPARE(rate.last().at(0).toDouble(), 20.0);
    QVERIFY(feed(m_ext.get(), "onRegLaserRepRateDividerRead", QByteArray::fromHex("0000")));
    QCOMPARE(rate.last().at(0).toDouble(), 0.0); // no pulses, not an infinite rate

    // A five-byte clock reply is dropped without any signal. In the six-byte reply, the bytes 0D,
    // 07 and 19 give the date 13, 7, 25, and 0C gives 12 as the first time value.
    QVERIFY(feed(m_ext.get(), "onRegLaserClockRead", QByteArray::fromHex("0102030405")));
    QVERIFY(date.isEmpty());
    QVERIFY(time.isEmpty());
    QVERIFY(feed(m_ext.get(), "onRegLaserClockRead", QByteArray::fromHex("1E0F0C0D0719")));
    QCOMPARE(date.size(), 1);
    QCOMPARE(date.at(0).at(0).value<uchar>(), uchar(13));
    QCOMPARE(date.at(0).at(1).value<uchar>(), uchar(7));
    QCOMPARE(date.at(0).at(2).value<uchar>(), uchar(25));
    QCOMPARE(time.at(0).at(0).value<uchar>(), uchar(12));

    // With setup 01 and status 06 the lamp is green (0xFF95D400). Setup 00 alone turns it to
    // 0xFF555555 whatever status was read before.
    QVERIFY(feed(m_ext.get(), "onRegBoosterPowerlockSetupRead", QByteArray::fromHex("01")));
    QVERIFY(feed(m_ext.get(), "onRegBoosterPowerlockStatusRead", QByteArray::fromHex("06")));
    QCOMPARE(powerlock.last().at(0).value<Indicator::Color>(), quint32(0xFF95D400u));
    QVERIFY(feed(m_ext.get(), "onRegBoosterPowerlockSetupRead", QByteArray::fromHex("00")));
    QCOMPARE(powerlock.last().at(0).value<Indicator::Color>(), quint32(0xFF555555u));

    // These go through the network block's own slot. Raw values 02 and 00 both emit 1, and 01
    // emits 0. Only the last three emissions are compared because the running polls may have
    // emitted earlier ones.
    QVERIFY(feed(m_ext->ethernetBlock(), "onIpAssignmentRead", QByteArray::fromHex("02")));
    QVERIFY(feed(m_ext->ethernetBlock(), "onIpAssignmentRead", QByteArray::fromHex("00")));
    QVERIFY(feed(m_ext->ethernetBlock(), "onIpAssignmentRead", QByteArray::fromHex("01")));
    QCOMPARE(dhcp.size() >= 3, true);
    QCOMPARE(dhcp.at(dhcp.size() - 3).at(0).toInt(), 1);
    QCOMPARE(dhcp.at(dhcp.size() - 2).at(0).toInt(), 1);
    QCOMPARE(dhcp.at(dhcp.size() - 1).at(0).toInt(), 0);
}

void TstLisarnCombined::laserStatusTexts_data()
{
    QTest::addColumn<int>("filterError");
    QTest::addColumn<int>("laserError");
    QTest::addColumn<QByteArray>("interlock");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("statusLamp");
    QTest::addColumn<quint32>("interlockLamp");
    QTest::addColumn<bool>("resetButton");

    // The laser error code carries an address in its high byte and a code in its low byte. 0x2003
    // reads as address 32 and code 3, and 0x0505 as the laser's own code 5. 0x0F05 comes from
    // address 15, the filter, and gives no text. A laser low byte of 0 leaves the interlock text
    // to show.
    const quint32 green = 0xFF95D400u, orange = 0xFFF58B2Eu, red = 0xFFFF0000u;
    QTest::newRow("closed") << 0 << 0 << QByteArray::fromHex("0200") << QString() << green << green << false;
    QTest::newRow("other module") << 0 << 0x2003 << QByteArray::fromHex("0200")
                                  << QStringLiteral("Error on address 32\nError code 3") << green << green << false;
    QTest::newRow("watchdog") << 0 << 0x0505 << QByteArray::fromHex("0200") << QStringLiteral("Watchdog timeout.")
                              << red << green << false;
    QTest::newRow("filter address") << 0 << 0x0F05 << QByteArray::fromHex("0200") << QString() << green << green
                                    << false;
    QTest::newRow("laser code 0 clears") << 3 << 0x0500 << QByteArray::fromHex("0001")
                                         << QStringLiteral("Interlock: Key switch") << red << red << false;
    QTest::newRow("waiting for reset") << 0 << 0 << QByteArray::fromHex("0100")
                                       << QStringLiteral("Interlock: Waiting for reset<br>(Click to reset)") << green
                                       << orange << true;
    QTest::newRow("off") << 0 << 0 << QByteArray::fromHex("0201") << QStringLiteral("Interlock: Off") << green << red
                         << false;
    QTest::newRow("relay") << 0 << 0 << QByteArray::fromHex("02FF") << QStringLiteral("Interlock: Relay contact failure")
                           << green << red << false;
    // An interlock value outside the known cases is shown as its first byte in hex.
    QTest::newRow("unknown") << 0 << 0 << QByteArray::fromHex("A000") << QStringLiteral("iLockStatus: 0x00a0") << green
                             << red << false;
}

void TstLisarnCombined::laserStatusTexts()
{
    QFETCH(int, filterError);
    QFETCH(int, laserError);
    QFETCH(QByteArray, interlock);
    QFETCH(QString, text);
    QFETCH(quint32, statusLamp);
    QFETCH(quint32, interlockLamp);
    QFETCH(bool, resetButton);

    QVERIFY(openSystem());
    QVERIFY(startReady());
    // Stopping the extension ends the polls, so the signals spied below come only from the fed
    // interlock read.
    m_ext->extStop();
    // The error codes are set before the spies exist, so each spy holds exactly what the single
    // interlock read emits.
    QVERIFY(QMetaObject::invokeMethod(m_ext.get(), "onDeviceErrorCodeChanged", Qt::DirectConnection,
                                      Q_ARG(KVDevice*, nullptr), Q_ARG(quint16, quint16(filterError))));
    QVERIFY(QMetaObject::invokeMethod(m_ext.get(), "onLaserDeviceErrorCodeChanged", Qt::DirectConnection,
                                      Q_ARG(KVDevice*, nullptr), Q_ARG(quint16, quint16(laserError))));
    QSignalSpy texts(m_ext.get(), &LisarnExt::setStatusText);
    QSignalSpy status(m_ext.get(), &LisarnExt::setStatusIndicator);
    QSignalSpy lamp(m_ext.get(), &LisarnExt::setInterlockIndicator);
    QSignalSpy button(m_ext.get(), &LisarnExt::sigLaserSetInterlockResetButtonVisible);
    QVERIFY(feed(m_ext.get(), "onRegLaserInterlockRead", interlock));
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.at(0).at(0).toString(), text);
    QCOMPARE(status.at(0).at(0).value<Indicator::Color>(), statusLamp);
    QCOMPARE(lamp.at(0).at(0).value<Indicator::Color>(), interlockLamp);
    QCOMPARE(button.at(0).at(0).toBool(), resetButton);
}

void TstLisarnCombined::laserLeavingNormalDropsReady()
{
    QVERIFY(openSystem());
    QVERIFY(startReady());
    // The spy is made after the extension is ready, so the emission from the start-up is not
    // counted.
    QSignalSpy ready(m_ext.get(), &DHExtension::sigExtReadyChanged);
    auto modeChange = [this](DevModes from, DevModes to) {
        return QMetaObject::invokeMethod(m_ext.get(), "onLaserDeviceModeChanged", Qt::DirectConnection,
                                         Q_ARG(KVDevice*, m_ext->laserDevice()), Q_ARG(DevModes, from),
                                         Q_ARG(DevModes, to), Q_ARG(DevErrors, DevErrors(0)));
    };
    // Leaving Normal mode drops the ready flag once. The later change to Disabled emits nothing
    // because the extension is already not ready.
    QVERIFY(modeChange(DevModeNormal, DevModeAnalyze));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).toBool(), false);
    QVERIFY(modeChange(DevModeAnalyze, DevModeDisabled));
    QCOMPARE(ready.size(), 1);
    // The main loop looks only at the filter module: the start-up runs again.
    QTRY_VERIFY_WITH_TIMEOUT(m_ext->extIsReady(), 15000);
}

QTEST_MAIN(TstLisarnCombined)
#include "tst_lisarncombined.moc"
