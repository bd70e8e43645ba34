// The Lisarn extension on a simulated filter module alone: construction, start-up chain, ready
// flag, filter writes, status texts, spectrum, shutter button and settings.

#include "lisarnext.h"
#include "lisarnsystemfixture.h"
#include "lisarnplaybutton.h"

#include "applog.h"
#include "indicatorbutton.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "lisarndatahandler.h"
#include "portthreadhold.h"
#include "readheard.h"
#include "remotecontrol.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// The filter is the only device on this bus, at address 1. kExtensionId is the id the extension
// reports and the key it uses under Extensions/ in the settings.
constexpr quint8 kFilter = 1;
const QString kExtensionId = QStringLiteral("B645E1196C698AAA62571BFE4557F448");

// This version also passes the array index and the read status, so that offset wavelength replies
// and failed reads can be fed.
bool feed(QObject* ext, const char* slot, const QByteArray& data, uint index = 0,
          RegGetStatusTypes status = RegGetSuccessful)
{
    return QMetaObject::invokeMethod(ext, slot, Qt::DirectConnection, Q_ARG(KVRegister*, nullptr),
                                     Q_ARG(RegGetStatusTypes, status), Q_ARG(RegDataTypes, RegDataRaw),
                                     Q_ARG(QByteArray, data), Q_ARG(uint, index), Q_ARG(bool, false));
}

} // namespace

class TstLisarnExt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructionPollsFourRegistersAndKeepsUserAreaUnwritten();
    void failingStoreLogsOnceAndSecondExtensionMakesNone();
    void startupReadsInOrderThenReady();
    void failingStartupReadRetriesEachTick();
    void leavingNormalDropsReadyOnceAndReturnRerunsChain();
    void filterWritesAndPowerRange();
    void powerRangeOnlyWithItsSpan();
    void statusTexts_data();
    void statusTexts();
    void firmwareText_data();
    void firmwareText();
    void spectrumPackets();
    void spectrumAxis();
    void shutterButtonToggles();
    void shutterWritesWaitForTheBus_data();
    void shutterWritesWaitForTheBus();
    void settingsKeptPerModule();
    void playButtonKeepsItsCheckState();

private:
    bool startFilter();
    LisarnExt* makeExtension();
    bool waitReady(LisarnExt* ext);

    std::unique_ptr<LisarnSystemFixture> m_sys;
    std::unique_ptr<LisarnExt> m_ext;
    std::unique_ptr<LisarnExt> m_second;
};

// Runs once before all cases, so that the spies can record Indicator::Color, Converter::pwrType
// and point vectors.
void TstLisarnExt::initTestCase()
{
    LisarnSystemFixture::prepareTestProgram();
}

// The scan covers only address 1, where the filter sits.
void TstLisarnExt::init()
{
    m_sys.reset(new LisarnSystemFixture);
    QVERIFY(m_sys->load(QStringLiteral(LISARN_FILTER_SIM_CONFIG), kFilter, kFilter));
}

// The second extension shares the first one's data handler, so it goes first. Settings are cleared
// so that the next case starts with none.
void TstLisarnExt::cleanup()
{
    m_second.reset();
    m_ext.reset();
    if (m_sys)
        m_sys->close();
    m_sys.reset();
    LisarnSystemFixture::clearSettings();
}

// Opens the port with the filter's module type and builds its tree item. Returns false if the
// filter never reaches Normal mode.
bool TstLisarnExt::startFilter()
{
    return m_sys->open({{kFilter, 0x0099}});
}

// Each call makes a new extension on the same filter item. The caller owns it.
LisarnExt* TstLisarnExt::makeExtension()
{
    return new LisarnExt(nullptr, nullptr, m_sys->fx->handler(), m_sys->controller, nullptr,
                         m_sys->items.value(kFilter), nullptr);
}

// Waits for the ready flag up to a time-out set by the build.
bool TstLisarnExt::waitReady(LisarnExt* ext)
{
    return QTest::qWaitFor([ext] { return ext->extIsReady(); }, HALVIO_TEST_WAIT_MS);
}

void TstLisarnExt::constructionPollsFourRegistersAndKeepsUserAreaUnwritten()
{
    QVERIFY(startFilter());
    m_sys->setMark();
    // The mark set before construction lets the checks below see every read and write that
    // construction itself causes.
    m_ext.reset(makeExtension());
    // The user area text is available right after construction, yet 0x8D is never written (checked
    // below), so the text is not pushed to the module.
    QCOMPARE(m_ext->userAreaText(), QStringLiteral("VN LISARN"));
    QCOMPARE(m_ext->extGetExtensionId().extensionId(1), kExtensionId);
    QCOMPARE(m_ext->settingsPrefix(), QStringLiteral("Extensions/") + kExtensionId + QLatin1Char('/'));
    QVERIFY(m_ext->scriptModel());
    QVERIFY(m_ext->diagnosticRunner());
    QCOMPARE(m_ext->diagnosticRunner()->parent(), static_cast<QObject*>(m_ext.get()));
    QVERIFY(m_ext->runnerThread() && m_ext->runnerThread()->isRunning());

    // Polled: the four live registers; the other four wait for the start-up.
    KVDevice* device = m_sys->items.value(kFilter)->deviceKVDevice();
    // All eight registers exist after construction, but only four are live. The QVERIFY2 message
    // names the missing register in hex.
    for (quint8 id : {0x66, 0xF0, 0x30, 0x31, 0xE5, 0x77, 0x32, 0xE0}) {
        KVRegister* reg = KVHandler::registerGet(device, id);
        QVERIFY2(reg, qPrintable(QString::number(id, 16)));
        QCOMPARE(reg->isLive(), id == 0x66 || id == 0xF0 || id == 0x30 || id == 0x31);
    }
    for (quint8 id : {0x66, 0xF0, 0x30, 0x31})
        QTRY_VERIFY2(m_sys->readIds(kFilter).contains(id), qPrintable(QString::number(id, 16)));
    // The image and wavelength arrays are not read before the start-up.
    QVERIFY(!m_sys->readIds(kFilter).contains(0xE0));
    QVERIFY(!m_sys->readIds(kFilter).contains(0xE5));
    QVERIFY(m_sys->writes(kFilter, 0x8D).isEmpty());
    QVERIFY(!m_ext->extMainControl);
}

void TstLisarnExt::failingStoreLogsOnceAndSecondExtensionMakesNone()
{
    // A folder where the database file belongs makes the store fail to open.
    const QString dbPath = LisarnDataHandler::databasePath();
    QVERIFY(startFilter());
    // Removes a store file left by an earlier case, so that mkpath can make the folder in its
    // place.
    QFile::remove(dbPath); // an earlier case's store
    QVERIFY(QDir().mkpath(dbPath));
    QSignalSpy log(_AppLog::GetInstance(), &_AppLog::sigWriteLogLine);
    m_ext.reset(makeExtension());
    QStringList lines;
    for (const QList<QVariant>& call : log)
        if (call.at(0).toString().contains(QStringLiteral("Lisarn datahandler: ")))
            lines << call.at(0).toString();
    // The failure is logged exactly once, yet the handler still exists and is registered as the
    // tree's synchronizer under LisarnDataHandler.
    QCOMPARE(lines.size(), 1);
    QVERIFY(m_ext->dataHandler());
    QCOMPARE(m_sys->tree->extSynchronizerGet(QStringLiteral("LisarnDataHandler")),
             static_cast<DHExtSynchronizer*>(m_ext->dataHandler()));

    log.clear();
    m_second.reset(makeExtension());
    // The second extension finds the registered handler and reuses it, so it logs nothing about
    // the store.
    QCOMPARE(m_second->dataHandler(), m_ext->dataHandler());
    for (const QList<QVariant>& call : log)
        QVERIFY(!call.at(0).toString().contains(QStringLiteral("Lisarn datahandler")));
    // Removing the folder gives the path back to later cases. rmdir fails if anything was written
    // into it.
    QVERIFY(QDir().rmdir(dbPath));
}

void TstLisarnExt::startupReadsInOrderThenReady()
{
    QVERIFY(startFilter());
    m_ext.reset(makeExtension());
    // All spies are made before extStart so that they see the single ready change and the ranges
    // emitted by the start-up.
    QSignalSpy ready(m_ext.get(), &DHExtension::sigExtReadyChanged);
    QSignalSpy bank(m_ext.get(), &LisarnExt::setSequenceScriptBankId);
    QSignalSpy wavelength(m_ext.get(), &LisarnExt::setWavelengthRange);
    QSignalSpy bandwidth(m_ext.get(), &LisarnExt::setBandwidthRange);
    m_sys->setMark();
    m_ext->extStart();
    QVERIFY(waitReady(m_ext.get()));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).toBool(), true);
    QCOMPARE(bank.size(), 1);
    QCOMPARE(wavelength.at(0).at(0).toDouble(), 400.0);
    QCOMPARE(wavelength.at(0).at(1).toDouble(), 1000.0);
    QCOMPARE(bandwidth.at(0).at(0).toDouble(), 2.0);
    QCOMPARE(bandwidth.at(0).at(1).toDouble(), 50.0);

    // The start-up reads go out in this order; polled registers (0x32 among them) may be read
    // in between, so the chain is looked for as a subsequence of everything read.
    const QList<quint8> chain = {0xBF, 0xD1, 0xD4, 0x35, 0xE3, 0x78, 0x32, 0x77};
    // Greedy subsequence match: next advances only when the next expected id turns up. It reaches
    // the chain's length only if every start-up read appeared in this order.
    int next = 0;
    for (quint8 id : m_sys->readIds(kFilter))
        if (next < chain.size() && id == chain.at(next))
            ++next;
    QCOMPARE(next, chain.size());

    // The wavelength array is swept in steps of 120 indices over the 200 pixels.
    QTRY_COMPARE(m_sys->frames(kFilter, SimMsg::Read, 0xE5).size() >= 2, true);
    const QList<SimFrameRecord> sweep = m_sys->frames(kFilter, SimMsg::Read, 0xE5);
    // The second read starts at index 120, so it covers pixels 120 to 199, the last 80 of the 200.
    QCOMPARE(sweep.at(0).index, qint64(0));
    QCOMPARE(sweep.at(1).index, qint64(120));
    QCOMPARE(m_ext->spectrum().size(), 200);
    // 0x32 and the compact image are polled from now on.
    QTRY_VERIFY(m_sys->frames(kFilter, SimMsg::Read, 0xE0).size() > 0);
}

void TstLisarnExt::failingStartupReadRetriesEachTick()
{
    // Register 0xD4 never answers, so each start-up attempt times out at its third step.
    m_sys->sim(kFilter)->setBehaviour(0xD4, SimBehaviour::silence());
    QVERIFY(startFilter());
    m_ext.reset(makeExtension());
    m_sys->setMark();
    m_ext->extStart();
    const QString text = QStringLiteral("Error reading reg. 0xD4 - Register read had timeout");
    auto count = [this, &text] {
        int n = 0;
        for (const QString& line : m_ext->extGetMessages())
            n += line.endsWith(text) ? 1 : 0;
        return n;
    };
    QTRY_VERIFY_WITH_TIMEOUT(count() >= 3, 15000);
    QVERIFY(!m_ext->extIsReady());
    // The reads before 0xD4 (0xBF, 0xD1) are repeated on every tick, at least as often as the
    // error is logged. 0x35, which comes after 0xD4, is never reached.
    const int ticks = count();
    QVERIFY(m_sys->frames(kFilter, SimMsg::Read, 0xBF).size() >= ticks);
    QVERIFY(m_sys->frames(kFilter, SimMsg::Read, 0xD1).size() >= ticks);
    QVERIFY(m_sys->frames(kFilter, SimMsg::Read, 0x35).isEmpty());
    // Every message starts with an hh:mm:ss time stamp.
    for (const QString& line : m_ext->extGetMessages())
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ")).match(line).hasMatch());
}

void TstLisarnExt::leavingNormalDropsReadyOnceAndReturnRerunsChain()
{
    QVERIFY(startFilter());
    m_ext.reset(makeExtension());
    m_ext->extStart();
    QVERIFY(waitReady(m_ext.get()));
    // The spy is made after the extension is ready, so the start-up's own emission is not counted.
    QSignalSpy ready(m_ext.get(), &DHExtension::sigExtReadyChanged);
    KVDevice* device = m_sys->items.value(kFilter)->deviceKVDevice();

    auto modeChange = [&](DevModes from, DevModes to) {
        return QMetaObject::invokeMethod(m_ext.get(), "onDeviceModeChanged", Qt::DirectConnection,
                                         Q_ARG(KVDevice*, device), Q_ARG(DevModes, from), Q_ARG(DevModes, to),
                                         Q_ARG(DevErrors, DevErrors(0)));
    };
    QVERIFY(modeChange(DevModeNormal, DevModeAnalyze));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).toBool(), false);
    QVERIFY(modeChange(DevModeAnalyze, DevModeDisabled)); // not ready: nothing more
    QCOMPARE(ready.size(), 1);

    m_sys->setMark();
    // The return to Normal mode runs the start-up again: ready comes back true, and 0xBF, the
    // chain's first read, is seen again after the mark.
    QVERIFY(modeChange(DevModeAnalyzeType, DevModeNormal));
    QTRY_COMPARE(ready.size(), 2);
    QCOMPARE(ready.at(1).at(0).toBool(), true);
    QVERIFY(m_sys->readIds(kFilter).contains(0xBF));
}

// The filter values read before the start-up (the script runner asks for them as it starts) bring
// a read of the estimated maximum power, but no power range: its span (0x78) is the start-up's.
void TstLisarnExt::powerRangeOnlyWithItsSpan()
{
    QVERIFY(startFilter());
    m_ext.reset(makeExtension());
    QSignalSpy range(m_ext.get(), &LisarnExt::setPowerRange);
    KVDevice* device = m_sys->items.value(kFilter)->deviceKVDevice();
    KVRegister* filters = KVHandler::registerGet(device, 0x32);
    KVRegister* maxPower = KVHandler::registerGet(device, 0x77);
    QVERIFY(filters && maxPower);
    // Asking for 0x32 leads to a read of 0x77 as well. Both replies arrive and 0x77 holds data,
    // yet no power range is emitted until the start-up reads 0x78.
    filters->setReadRequest();
    QVERIFY(waitForReadHeard(filters));
    QVERIFY(waitForReadHeard(maxPower));
    QVERIFY(!maxPower->getReadContent().isEmpty());
    QCOMPARE(range.size(), 0);

    m_ext->extStart();
    QVERIFY(waitReady(m_ext.get()));
    QVERIFY(range.size() >= 1);
    QCOMPARE(range.at(0).at(0).toDouble(), 0.002);
    QCOMPARE(range.at(0).at(1).toDouble(), 2.0);
}

void TstLisarnExt::filterWritesAndPowerRange()
{
    QVERIFY(startFilter());
    m_ext.reset(makeExtension());
    QSignalSpy range(m_ext.get(), &LisarnExt::setPowerRange);
    m_ext->extStart();
    QVERIFY(waitReady(m_ext.get()));
    QVERIFY(range.size() >= 1);
    QCOMPARE(range.at(0).at(0).toDouble(), 0.002);
    QCOMPARE(range.at(0).at(1).toDouble(), 2.0);

    m_sys->setMark();
    // 550.3 × 10 = 5503 = 0x157F and 10 × 10 = 100 = 0x0064, each sent as a little-endian word at
    // the start of the eight bytes.
    m_ext->centerBandwidthPowerChanged(550.3, 10, 0);
    QTRY_COMPARE(m_sys->writes(kFilter, 0x32).size(), 1);
    QCOMPARE(m_sys->writes(kFilter, 0x32).at(0), QByteArray::fromHex("7F15640001000000"));

    // An empty user area text is replaced by the default, which is written to 0x8D and kept as the
    // current text.
    m_ext->userAreaChanged(QString());
    QTRY_COMPARE(m_sys->writes(kFilter, 0x8D).size(), 1);
    QVERIFY(m_sys->writes(kFilter, 0x8D).at(0).startsWith("VN LISARN"));
    QCOMPARE(m_ext->userAreaText(), QStringLiteral("VN LISARN"));

    m_ext->powerConfigChanged(3);
    QTRY_COMPARE(m_sys->writes(kFilter, 0x31).size(), 1);
    QCOMPARE(m_sys->writes(kFilter, 0x31).at(0), QByteArray::fromHex("03"));
}

void TstLisarnExt::statusTexts_data()
{
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QByteArray>("statusBits");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("statusLamp");
    QTest::addColumn<quint32>("interlockLamp");
    QTest::addColumn<bool>("interlockOk");

    // Bit 2 alone gives the off text, but not together with bit 3. Bit 1 turns the interlock lamp
    // red and clears the interlock flag. Known error codes get their own text, unknown ones a
    // generic "Error code" text, and an error text wins over the interlock text. The shutter lamp
    // is red in every row.
    const quint32 green = 0xFF95D400u, red = 0xFFFF0000u;
    QTest::newRow("all well") << 0 << QByteArray::fromHex("00000000") << QString() << green << green << true;
    QTest::newRow("bit 2 only") << 0 << QByteArray::fromHex("04000000") << QStringLiteral("Interlock: Off in module")
                                << green << green << true;
    QTest::newRow("bits 2 and 3") << 0 << QByteArray::fromHex("0C000000") << QString() << green << green << true;
    QTest::newRow("bit 1") << 0 << QByteArray::fromHex("02000000") << QString() << green << red << false;
    QTest::newRow("error 81") << 81 << QByteArray::fromHex("00000000") << QStringLiteral("Motor stalled, linear stages")
                              << red << green << true;
    QTest::newRow("error 85") << 85 << QByteArray::fromHex("00000000") << QStringLiteral("Error code 85") << red
                              << green << true;
    QTest::newRow("error over interlock") << 3 << QByteArray::fromHex("04000000")
                                          << QStringLiteral("Supply voltage out of range") << red << green << true;
}

void TstLisarnExt::statusTexts()
{
    QFETCH(int, errorCode);
    QFETCH(QByteArray, statusBits);
    QFETCH(QString, text);
    QFETCH(quint32, statusLamp);
    QFETCH(quint32, interlockLamp);
    QFETCH(bool, interlockOk);

    QVERIFY(startFilter());
    m_ext.reset(makeExtension());
    // The error code is set before the spies exist, so each spy holds only the status read's
    // emissions.
    QVERIFY(QMetaObject::invokeMethod(m_ext.get(), "onDeviceErrorCodeChanged", Qt::DirectConnection,
                                      Q_ARG(KVDevice*, nullptr), Q_ARG(quint16, quint16(errorCode))));
    QSignalSpy texts(m_ext.get(), &LisarnExt::setStatusText);
    QSignalSpy status(m_ext.get(), &LisarnExt::setStatusIndicator);
    QSignalSpy interlock(m_ext.get(), &LisarnExt::setInterlockIndicator);
    QSignalSpy flag(m_ext.get(), &LisarnExt::setDiagnosticInterlockStatus);
    QSignalSpy shutter(m_ext.get(), &LisarnExt::setOutputShutterIndicator);
    QVERIFY(feed(m_ext.get(), "onRegStatusBitsRead", statusBits));
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.at(0).at(0).toString(), text);
    QCOMPARE(status.at(0).at(0).value<Indicator::Color>(), statusLamp);
    QCOMPARE(interlock.at(0).at(0).value<Indicator::Color>(), interlockLamp);
    QCOMPARE(flag.at(0).at(0).toBool(), interlockOk);
    QCOMPARE(shutter.at(0).at(0).value<Indicator::Color>(), quint32(0xFFFF0000u));
}

void TstLisarnExt::firmwareText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Text after the first four-digit year is dropped when the year follows other text. A year at
    // the start, even after a leading space, leaves the text unchanged.
    QTest::newRow("cut after year") << "1.05 2023 build 7" << "1.05 2023";
    QTest::newRow("no year") << "1.05 build 7" << "1.05 build 7";
    QTest::newRow("year at start") << " 2023 build" << " 2023 build";
    QTest::newRow("digits first") << "2023 build 7" << "2023 build 7";
}

void TstLisarnExt::firmwareText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LisarnExt::shortenFirmwareText(text), expected);
}

void TstLisarnExt::spectrumPackets()
{
    QVERIFY(startFilter());
    m_ext.reset(makeExtension());
    m_ext->extStart();
    QVERIFY(waitReady(m_ext.get()));
    // Stopping the extension and taking 0xE0 off the live list leave only the packets fed below.
    // The wait lets a read already under way finish first.
    m_ext->extStop();
    QVERIFY(m_sys->items.value(kFilter)->deviceKVDevice());
    KVRegister* image = KVHandler::registerGet(m_sys->items.value(kFilter)->deviceKVDevice(), 0xE0);
    QVERIFY(image);
    image->setIsLive(false); // only the packets fed here
    QTest::qWait(200);

    // Light: laser emission on and the shutter open.
    m_ext->priEmissionChangedByLS(true);
    QVERIFY(feed(m_ext.get(), "onRegShutterConfigRead", QByteArray::fromHex("02")));
    // The word 0x0003 after the first byte places the five data bytes at pixels 3 to 7, which are
    // the only points above zero.
    QByteArray packet = QByteArray::fromHex("00" "0300" "FF00" "40420F00") + QByteArray::fromHex("0A141E2832")
        + QByteArray(9, '\0');
    QSignalSpy data(m_ext.get(), &LisarnExt::setSpectrumData);
    QSignalSpy total(m_ext.get(), &LisarnExt::setTotalPower);
    QVERIFY(feed(m_ext.get(), "onRegCompactImageArrayRead", packet));
    QCOMPARE(data.size(), 1);
    const QVector<QPointF> points = data.at(0).at(0).value<QVector<QPointF>>();
    QCOMPARE(points.size(), 200);
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(points.at(i).y() > 0.0, i >= 3 && i <= 7);
    QVERIFY(total.at(0).at(0).toDouble() > 0.0);

    // Shutter closed: everything reads 0.
    QVERIFY(feed(m_ext.get(), "onRegShutterConfigRead", QByteArray::fromHex("00")));
    QVERIFY(feed(m_ext.get(), "onRegCompactImageArrayRead", packet));
    for (const QPointF& p : data.last().at(0).value<QVector<QPointF>>())
        QCOMPARE(p.y(), 0.0);
    QCOMPARE(total.last().at(0).toDouble(), 0.0);

    // Wavelengths: one reply of 240 bytes at index 120 sets points 120 to 199 only.
    QByteArray words;
    for (int i = 0; i < 120; ++i)
        words.append(char(0x10)).append(char(0x27)); // 10000 x 0.02 = 200 nm
    // Fed at index 120, the 120 words fill points 120 to 199, and point 119 keeps its x of 0.
    QVERIFY(feed(m_ext.get(), "onRegWavelengthArrayRead", words, 120));
    QCOMPARE(m_ext->spectrum().at(120).x(), 200.0);
    QCOMPARE(m_ext->spectrum().at(199).x(), 200.0);
    QCOMPARE(m_ext->spectrum().at(119).x(), 0.0);
}

void TstLisarnExt::spectrumAxis()
{
    // niceScale rounds the top up to a whole step: with max 0.0123 and 5 ticks the step is 0.005,
    // so max becomes 0.015.
    QCOMPARE(LisarnExt::niceNumber(1.0, true), 1.0);
    QCOMPARE(LisarnExt::niceNumber(2.5e-7, false), 2e-7);
    QCOMPARE(LisarnExt::niceNumber(7.0, false), 10.0);
    double min = 0.0, max = 0.0123, step = 0.0;
    int ticks = 5;
    LisarnExt::niceScale(min, max, step, ticks);
    QCOMPARE(step, 0.005);
    QVERIFY(qAbs(max - 0.015) < 1e-12);

    // The same through a packet: one pixel of 0.0123 mW/nm (byte 255, scale 123).
    QVERIFY(startFilter());
    m_ext.reset(makeExtension());
    QVERIFY(feed(m_ext.get(), "onRegShutterConfigRead", QByteArray::fromHex("02")));
    m_ext->priEmissionChangedByLS(true);
    QSignalSpy range(m_ext.get(), &LisarnExt::setSpectrumPowerRange);
    // The scale word 0x007B = 123 with the pixel byte 255 gives the 0.0123 from the comment above.
    // The emitted top, 0.015, is scaled by the factor that getPowerType picks for that value.
    QVERIFY(feed(m_ext.get(), "onRegCompactImageArrayRead",
                 QByteArray::fromHex("0000007B0000000000FF") + QByteArray(9, '\0')));
    double factor = 1.0;
    int decimals = 0;
    QString unit;
    const Converter::pwrType type = Converter::getPowerType(Converter::mW_1, 0.015, factor, decimals, unit);
    QCOMPARE(range.size(), 1);
    QVERIFY(qAbs(range.at(0).at(1).toDouble() - 0.015 * factor) < 1e-9);
    QCOMPARE(range.at(0).at(2).value<Converter::pwrType>(), type);
}

void TstLisarnExt::shutterButtonToggles()
{
    QVERIFY(startFilter());
    m_ext.reset(makeExtension());
    std::unique_ptr<QWidget> panel(m_ext->extRemoteControl());
    IndicatorButton* button = panel->findChild<IndicatorButton*>();
    QVERIFY(button);
    // Alone, the filter gives only the shutter button. The RemoteControl appears only when a laser
    // is taken over (see the combined test).
    QVERIFY(!panel->findChild<RemoteControl*>()); // no laser, no parent extension

    // The simulator starts closed (0): a click opens (2); the read-back then makes it close.
    QSignalSpy outputShutter(m_ext.get(), &LisarnExt::setOutputShutterIndicator);
    m_sys->setMark();
    emit button->toggled(true);
    QTRY_COMPARE(m_sys->writes(kFilter, 0x30).size(), 1);
    QCOMPARE(m_sys->writes(kFilter, 0x30).at(0), QByteArray::fromHex("02"));
    QTRY_COMPARE(int(m_ext->shutterConfig()), 2);
    QTRY_COMPARE(button->isActive(), false);
    // The module's output shutter bit follows; the extension shows it green.
    QCOMPARE(m_sys->sim(kFilter)->registerValue(0x66).at(0), char(1));
    QTRY_VERIFY(!outputShutter.isEmpty()
                                 && outputShutter.last().at(0).value<Indicator::Color>() == 0xFF95D400u);
    emit button->toggled(false);
    QTRY_COMPARE(m_sys->writes(kFilter, 0x30).size(), 2);
    QCOMPARE(m_sys->writes(kFilter, 0x30).at(1), QByteArray::fromHex("00"));

    // A self-test asking for a closed shutter writes 0 even when it is closed.
    QTRY_COMPARE(int(m_ext->shutterConfig()), 0);
    // The write goes out even though the shutter already reads 00, so a self-test request is not
    // skipped when the state already matches.
    m_ext->priDiagnosticReqShutterState(false);
    QTRY_COMPARE(m_sys->writes(kFilter, 0x30).size(), 3);
    QCOMPARE(m_sys->writes(kFilter, 0x30).at(2), QByteArray::fromHex("00"));
}

void TstLisarnExt::shutterWritesWaitForTheBus_data()
{
    // What asks for the shutter, in order (button, test open, test close, sequence close), and the
    // bytes that reach register 0x30.
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QByteArray>("written");
    // Three button presses alternate 02, 00, 02 because each press asks for the opposite of the
    // button's current state.
    QTest::newRow("button opens, self-test closes")
        << QStringList{"button", "test close"} << QByteArray::fromHex("0200");
    QTest::newRow("self-test opens, sequence closes")
        << QStringList{"test open", "sequence close"} << QByteArray::fromHex("0200");
    QTest::newRow("button three times") << QStringList{"button", "button", "button"} << QByteArray::fromHex("020002");
}

void TstLisarnExt::shutterWritesWaitForTheBus()
{
    QFETCH(QStringList, requests);
    QFETCH(QByteArray, written);
    // On a loopback socket: a pseudo-terminal port whose thread was held has been seen to report
    // a read error when let go, and close.
    QVERIFY(m_sys->open({{kFilter, 0x0099}}, LisarnSystemFixture::Tcp));
    m_ext.reset(makeExtension());
    std::unique_ptr<QWidget> panel(m_ext->extRemoteControl());
    IndicatorButton* button = panel->findChild<IndicatorButton*>();
    QVERIFY(button);
    m_sys->setMark();
    {
        // A port that lags behind: every request comes before the first write is sent.
        PortThreadHold hold(m_sys->controller);
        QVERIFY(hold.held());
        for (const QString& request : requests) {
            if (request == QLatin1String("button"))
                emit button->toggled(!button->isActive());
            else if (request == QLatin1String("sequence close"))
                m_ext->priSequenceCloseShutter();
            else
                m_ext->priDiagnosticReqShutterState(request == QLatin1String("test open"));
        }
    }
    // Each write reaches the module, in order; one sent again after a late reply counts once.
    const auto sent = [this] {
        // Only neighbouring equal bytes are merged, so a write that is sent again counts once
        // while alternating values are all kept.
        QByteArray bytes;
        for (const QByteArray& data : m_sys->writes(kFilter, 0x30)) {
            if (bytes.isEmpty() || bytes.back() != data.at(0))
                bytes.append(data.at(0));
        }
        return bytes;
    };
    QTRY_COMPARE(sent(), written);
}

void TstLisarnExt::settingsKeptPerModule()
{
    QVERIFY(startFilter());
    const QString uniqueId = m_sys->items.value(kFilter)->deviceKVDevice()->uniqueId();
    // Settings are kept per module under the extension id and the device's unique id.
    const QString key = QStringLiteral("Extensions/") + kExtensionId + QLatin1Char('/') + uniqueId
        + QStringLiteral("/sequenceScriptBankId");
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                           QCoreApplication::applicationName());
        // Written before the extension is made, so the extension reads it at construction, and the
        // start-up emits it once.
        settings.setValue(key, 5);
    }
    m_ext.reset(makeExtension());
    QCOMPARE(m_ext->sequenceScriptBankId(), 5);
    QSignalSpy bank(m_ext.get(), &LisarnExt::setSequenceScriptBankId);
    m_ext->extStart();
    QVERIFY(waitReady(m_ext.get()));
    QCOMPARE(bank.size(), 1);
    QCOMPARE(bank.at(0).at(0).toInt(), 5);

    m_ext->priSequenceScriptBankIdChanged(6);
    m_ext->priScriptFoldernameChanged(QStringLiteral("/scripts"));
    // An edited bank is stored when the extension goes, an emptied one deleted.
    LisarnDataHandler* store = m_ext->dataHandler();
    // Bank 2 gets text and is marked changed, so it is saved. Bank 4 was saved with text, then
    // marked changed while its text is empty, so it is deleted. Both happen when the extension is
    // destroyed.
    tScriptBankRecord& edited = m_ext->scriptBank(2);
    edited.scriptText = QStringList{QStringLiteral("Stop")};
    edited.title = QStringLiteral("kept");
    edited.changed = true;
    QVERIFY(store->scriptSave(uniqueId, 4, {}, tScriptDataBank{}, {QStringLiteral("#")}, QStringLiteral("old"),
                              QString(), QString(), QPoint()));
    m_ext->scriptBank(4).changed = true; // its text is empty now
    QPointer<QThread> thread = m_ext->runnerThread();
    // Destroying the extension also ends its runner thread. The QPointer becomes null if the
    // thread object is deleted too.
    m_ext.reset();
    QVERIFY(!thread || thread->isFinished());
    QVERIFY(store->scriptExists(uniqueId, 2));
    QVERIFY(!store->scriptExists(uniqueId, 4));

    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                       QCoreApplication::applicationName());
    QVERIFY(settings.fileName().contains(QStringLiteral("qttest")) || QStandardPaths::isTestModeEnabled());
    // The values changed above are written back on destruction, along with the view flags and a
    // chart folder that defaults to the first documents location, or empty if there is none.
    QCOMPARE(settings.value(key).toInt(), 6);
    const QString base = QStringLiteral("Extensions/") + kExtensionId + QLatin1Char('/') + uniqueId;
    QCOMPARE(settings.value(base + QStringLiteral("/scriptFoldername")).toString(), QStringLiteral("/scripts"));
    QCOMPARE(settings.value(base + QStringLiteral("/viewSystemInfo")).toBool(), true);
    QCOMPARE(settings.value(base + QStringLiteral("/viewPowerlock")).toBool(), false);
    const QStringList docs = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    QCOMPARE(settings.value(base + QStringLiteral("/chartSaveFoldername")).toString(),
             docs.isEmpty() ? QString() : docs.first());
}

void TstLisarnExt::playButtonKeepsItsCheckState()
{
    LisarnPlayButton button;
    button.setCheckable(true);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // A click emits clicked but leaves the check state as it was, both unchecked and checked.
    button.click();
    QCOMPARE(clicked.size(), 1);
    QVERIFY(!button.isChecked());
    button.setChecked(true);
    button.click();
    QCOMPARE(clicked.size(), 2);
    QVERIFY(button.isChecked());
}

QTEST_MAIN(TstLisarnExt)
#include "tst_lisarnext.moc"
