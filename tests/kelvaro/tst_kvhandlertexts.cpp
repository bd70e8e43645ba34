// Status texts of the bus enumerations, module type names and classification, and the
// meta-type registration of the bus types.

#include "kvcloudconnection.h"
#include "kvhandler.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QObject>
#include <QThread>
#include <QTranslator>
#include <QtTest>

#include <functional>

namespace {

// Marks every text looked up in the handler's translation context, so the tests see which
// texts pass through the translation function and which do not.
class MarkingTranslator : public QTranslator
{
public:
    // Returns an empty string for any other context, so only lookups made under "KVHandler" are
    // marked; there the source text comes back in angle brackets, so "Normal" becomes "<Normal>".
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        // The disambiguation and the plural count are ignored, so every lookup of the same source
        // text in this context gives the same marked text.
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "KVHandler") != 0)
            return QString();
        return QStringLiteral("<") + QString::fromUtf8(sourceText) + QStringLiteral(">");
    }
    // The base class reports itself empty when no translation file is loaded; overriding this
    // makes the object count as holding translations.
    bool isEmpty() const override { return false; }
};

// Scoped installation of the marking translator.
class TranslatorGuard
{
public:
    // The translator is installed for the guard's lifetime only, so the marks stay within one test
    // row or test function.
    TranslatorGuard() { QCoreApplication::installTranslator(&m_translator); }
    // Removal happens in the destructor, so the translator also goes away when a failing QCOMPARE
    // returns early from the test function.
    ~TranslatorGuard() { QCoreApplication::removeTranslator(&m_translator); }

private:
    // The translator is owned by the guard, so it is removed before it is destroyed.
    MarkingTranslator m_translator;
};

using TextFunction = std::function<QString(int)>;

// Maps a data-row name to a lambda that casts the int to the matching enumeration and calls the
// static text function, so one data table covers seven functions. An unknown name gives an empty
// std::function, and calling that throws std::bad_function_call.
TextFunction textFunction(const QString& name)
{
    if (name == QLatin1String("get"))
        return [](int v) { return KVHandler::GetStatusMessage(static_cast<RegGetStatusTypes>(v)); };
    if (name == QLatin1String("set"))
        return [](int v) { return KVHandler::GetStatusMessage(static_cast<RegSetStatusTypes>(v)); };
    if (name == QLatin1String("mode"))
        return [](int v) { return KVHandler::GetModuleModeStr(static_cast<DevModes>(v)); };
    if (name == QLatin1String("error"))
        return [](int v) { return KVHandler::GetModuleErrorStr(static_cast<DevErrors>(v)); };
    if (name == QLatin1String("upload"))
        return [](int v) { return KVHandler::GetUploadErrorStr(static_cast<DevUplErrorTypes>(v)); };
    if (name == QLatin1String("log"))
        return [](int v) { return KVHandler::GetLogTypeName(static_cast<LogTypes>(v)); };
    // The value is narrowed to qint8, so the rows for 127 and -128 reach both ends of that range.
    if (name == QLatin1String("speed"))
        return [](int v) { return KVHandler::GetModSpeedCap(static_cast<qint8>(v)); };
    return {};
}

// Carries a status across threads through a connection made by signature strings.
class StatusSender : public QObject
{
    Q_OBJECT
signals:
    // The parameter is the enumeration itself, so queued delivery needs it registered as a
    // meta-type under the name written in the SIGNAL string.
    void statusChanged(RegGetStatusTypes status);
};

class StatusReceiver : public QObject
{
    Q_OBJECT
public:
    QList<RegGetStatusTypes> received;
    // Stays null until the slot first runs; the test compares it with the test thread to show that
    // the queued call ran in the receiver's thread.
    QThread* receivedIn = nullptr;
public slots:
    void onStatus(RegGetStatusTypes status)
    {
        received.append(status);
        receivedIn = QThread::currentThread();
    }
};

// These are the exact names QMetaType::type is asked for; the cloud state is looked up under its
// class-qualified name.
const char* const kRegisteredNames[] = {
    "DevModes",         "DevErrors",     "RegSetStatusTypes", "RegGetStatusTypes",
    "RegWriteTypes",    "PriorityTypes", "RegDataTypes",      "RxStates",
    "DevUplErrorTypes", "LogTypes",      "NetworkPipeResults",
    "KVCloudConnection::tCloudConnectionState",
    "tFirmwareDetails", "tFirmwareDetailsList", "tFirmwareData",
};

} // namespace

// Calls only static members of KVHandler, so no handler instance is built.
class tst_KVHandlerTexts : public QObject
{
    Q_OBJECT

private slots:
    void enumTexts_data();
    void enumTexts();
    void translatedTexts_data();
    void translatedTexts();

    void moduleTypeNames_data();
    void moduleTypeNames();
    void moduleNameTableHas89Rows();
    void moduleNamesAreTranslated();
    void mainboardTypes_data();
    void mainboardTypes();
    void mainboardListIsExactly22Types();
    void picTypes_data();
    void picTypes();

    void metaTypesRegisterOnce();
    void queuedStatusCrossesThreads();
};

void tst_KVHandlerTexts::enumTexts_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");

    // The texts are listed in enumeration order, so index v holds the text for status value v.
    const char* const getTexts[] = {
        "Register read was successfull", "Register read was busy",       "Register read was nacked",
        "Register read had CRC error",   "Register read had timeout",    "Register read had communication error",
        "Register read port closed",     "Register read port not found", "Register read emergency timeout",
    };
    const char* const setTexts[] = {
        "Register set was successfull", "Register set was busy",       "Register set was nacked",
        "Register set had CRC error",   "Register set had timeout",    "Register set had communication error",
        "Register set port closed",     "Register set port not found", "Register set emergency timeout",
    };
    // Values 0 to 8 are the defined statuses. The rows for 9, -1 and 1000 below show that any
    // other value, above or below, gives the same undefined text.
    for (int v = 0; v <= 8; ++v) {
        QTest::addRow("get %d", v) << "get" << v << QString::fromLatin1(getTexts[v]);
        QTest::addRow("set %d", v) << "set" << v << QString::fromLatin1(setTexts[v]);
    }
    QTest::newRow("get 9 undefined") << "get" << 9 << "Undefined status!!";
    QTest::newRow("set 9 undefined") << "set" << 9 << "Undefined status!!";
    QTest::newRow("get -1 undefined") << "get" << -1 << "Undefined status!!";
    QTest::newRow("set 1000 undefined") << "set" << 1000 << "Undefined status!!";

    QTest::newRow("mode 0") << "mode" << 0 << "Disabled";
    // Modes 1 and 2 both read "Analyze".
    QTest::newRow("mode 1 analyze type") << "mode" << 1 << "Analyze";
    QTest::newRow("mode 2 analyze") << "mode" << 2 << "Analyze";
    QTest::newRow("mode 3") << "mode" << 3 << "Normal";
    QTest::newRow("mode 4") << "mode" << 4 << "Downloading Log";
    QTest::newRow("mode 5") << "mode" << 5 << "Timeout";
    QTest::newRow("mode 6") << "mode" << 6 << "Upload start";
    QTest::newRow("mode 7") << "mode" << 7 << "Upload error";
    QTest::newRow("mode 8") << "mode" << 8 << "Uploading";
    QTest::newRow("mode 9") << "mode" << 9 << "Upload complete";
    QTest::newRow("mode 10") << "mode" << 10 << "Upload needs FW";
    QTest::newRow("mode 11") << "mode" << 11 << "Power cycling required";
    QTest::newRow("mode 12 unknown") << "mode" << 12 << "????";
    QTest::newRow("mode -1 unknown") << "mode" << -1 << "????";
    QTest::newRow("mode min unknown") << "mode" << std::numeric_limits<int>::min() << "????";

    QTest::newRow("error 0") << "error" << 0 << "No error";
    QTest::newRow("error 1") << "error" << 1 << "CRC error on read";
    QTest::newRow("error 4") << "error" << 4 << "Application error on read";
    QTest::newRow("error 7") << "error" << 7 << "Communication error on write";
    QTest::newRow("error 9") << "error" << 9 << "Upload error";
    QTest::newRow("error 10 unknown") << "error" << 10 << "????";
    QTest::newRow("error -1 unknown") << "error" << -1 << "????";

    QTest::newRow("upload 0") << "upload" << 0 << "No error";
    QTest::newRow("upload 2") << "upload" << 2 << "AVR Read bootload status failed";
    QTest::newRow("upload 4") << "upload" << 4 << "AVR Write linecount failed";
    QTest::newRow("upload 8") << "upload" << 8 << "PIC Write data error";
    QTest::newRow("upload 12") << "upload" << 12 << "Record count error";
    QTest::newRow("upload 13 unknown") << "upload" << 13 << "????";
    QTest::newRow("upload -1 unknown") << "upload" << -1 << "????";

    QTest::newRow("log 0") << "log" << 0 << "Fast log";
    QTest::newRow("log 1") << "log" << 1 << "Slow log";
    QTest::newRow("log 2") << "log" << 2 << "Main log";
    QTest::newRow("log 3") << "log" << 3 << "Text log";
    // The unknown text carries the value in decimal, including the sign, as in "Unknown logId -2".
    QTest::newRow("log 7 unknown") << "log" << 7 << "Unknown logId 7";
    QTest::newRow("log -2 unknown") << "log" << -2 << "Unknown logId -2";

    QTest::newRow("speed 0") << "speed" << 0 << "Fixed 115.2 kbit/s";
    QTest::newRow("speed 1") << "speed" << 1 << "115.2 & 230.4 kbit/s";
    QTest::newRow("speed 2") << "speed" << 2 << "115.2, 230.4 & 460.8 kbit/s";
    QTest::newRow("speed 3") << "speed" << 3 << "115.2, 230.4, 460.8 & 921.6 kbit/s";
    // Speed values outside 0 to 3 fall back to the fixed-speed text, never to an unknown text.
    QTest::newRow("speed 4 fixed") << "speed" << 4 << "Fixed 115.2 kbit/s";
    QTest::newRow("speed -1 fixed") << "speed" << -1 << "Fixed 115.2 kbit/s";
    QTest::newRow("speed -128 fixed") << "speed" << -128 << "Fixed 115.2 kbit/s";
    QTest::newRow("speed 127 fixed") << "speed" << 127 << "Fixed 115.2 kbit/s";
}

void tst_KVHandlerTexts::enumTexts()
{
    QFETCH(QString, function);
    QFETCH(int, value);
    QFETCH(QString, expected);
    QCOMPARE(textFunction(function)(value), expected);
}

// Which texts go through the translation function in the handler's context: the status texts
// and "????" do not, everything else does; the unknown log text is translated before it is
// filled in.
void tst_KVHandlerTexts::translatedTexts_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");

    // These rows come back unmarked although the translator is installed, so the status texts do
    // not pass through the "KVHandler" context.
    QTest::newRow("get status untranslated") << "get" << 0 << "Register read was successfull";
    QTest::newRow("set status untranslated") << "set" << 4 << "Register set had timeout";
    QTest::newRow("undefined status untranslated") << "get" << 9 << "Undefined status!!";
    QTest::newRow("mode") << "mode" << 3 << "<Normal>";
    QTest::newRow("mode unknown untranslated") << "mode" << 12 << "????";
    QTest::newRow("error") << "error" << 2 << "<Timeout error on read>";
    QTest::newRow("error unknown untranslated") << "error" << 10 << "????";
    QTest::newRow("upload") << "upload" << 11 << "<Module says error>";
    QTest::newRow("upload unknown untranslated") << "upload" << 13 << "????";
    QTest::newRow("log") << "log" << 1 << "<Slow log>";
    QTest::newRow("log unknown filled after translation") << "log" << 7 << "<Unknown logId 7>";
    QTest::newRow("speed") << "speed" << 2 << "<115.2, 230.4 & 460.8 kbit/s>";
    QTest::newRow("speed fallback") << "speed" << 9 << "<Fixed 115.2 kbit/s>";
}

void tst_KVHandlerTexts::translatedTexts()
{
    QFETCH(QString, function);
    QFETCH(int, value);
    QFETCH(QString, expected);
    // The guard is created per row after the fetch, so each row installs and removes its own
    // translator.
    TranslatorGuard guard;
    QCOMPARE(textFunction(function)(value), expected);
}

void tst_KVHandlerTexts::moduleTypeNames_data()
{
    QTest::addColumn<int>("moduleType");
    QTest::addColumn<int>("systemType");
    QTest::addColumn<QString>("expected");

    // For 0x8D the system type picks the name. With 11 it is FHG, and with 7 or 0 it is THG.
    QTest::newRow("0x8D system 7") << 0x8D << 7 << "THG Module";
    QTest::newRow("0x8D system 11") << 0x8D << 11 << "FHG Module";
    QTest::newRow("0x8D system 0") << 0x8D << 0 << "THG Module";
    // For 0x3B, systems 0 and 6 give the plain name, and 1 and 5 add a suffix.
    QTest::newRow("0x3B system 0") << 0x3B << 0 << "SANDREL GW";
    QTest::newRow("0x3B system 1") << 0x3B << 1 << "SANDREL GW - Red SHG";
    QTest::newRow("0x3B system 5") << 0x3B << 5 << "SANDREL GW - UV resonant SHG";
    QTest::newRow("0x3B system 6") << 0x3B << 6 << "SANDREL GW";
    QTest::newRow("0x34 system 0") << 0x34 << 0 << "FEYRO";
    QTest::newRow("0x34 system 1") << 0x34 << 1 << "WENDAL";
    QTest::newRow("0x34 system 2") << 0x34 << 2 << "Feyro/Wendal";
    QTest::newRow("0x60 system 0") << 0x60 << 0 << "VN Nembril";
    QTest::newRow("0x60 system 1") << 0x60 << 1 << "VN Gorvik";
    QTest::newRow("0x60 system 2") << 0x60 << 2 << "VN Gorvik 20W";
    // System 255 on 0x60 gives the same name as system 0.
    QTest::newRow("0x60 system 255") << 0x60 << 255 << "VN Nembril";
    QTest::newRow("0x78 system 0") << 0x78 << 0 << "Hexlow Main-Booster";
    QTest::newRow("0x78 system 1") << 0x78 << 1 << "Talvex Main-Booster";
    QTest::newRow("0x78 system 3") << 0x78 << 3 << "Main-Booster";
    QTest::newRow("0x8B system 2") << 0x8B << 2 << "Talvex FS20 Mainboard";
    QTest::newRow("0x8B system 3") << 0x8B << 3 << "Talvex VU50 Mainboard";
    QTest::newRow("first row 0x01") << 0x01 << 0 << "OWZ MB";
    // For 0x20 the system type has no effect: 9 still gives the plain name.
    QTest::newRow("0x20 ignores system") << 0x20 << 9 << "Communication module";
    QTest::newRow("0x37") << 0x37 << 0 << "Melqui MUX (R417)";
    QTest::newRow("0x8A") << 0x8A << 0 << "Talvex monitor & shutter";
    QTest::newRow("0x95") << 0x95 << 0 << "UXP/UXPS System";
    QTest::newRow("last row 0xA9") << 0xA9 << 0 << "Caddro module";
    // Unknown types are formatted as four upper-case hex digits, zero-padded, then the decimal
    // system type. For example, 0x0A with 0 gives "Unknown 0x000A, 0".
    QTest::newRow("0x12AB unknown") << 0x12AB << 3 << "Unknown 0x12AB, 3";
    QTest::newRow("0x0A padded") << 0x0A << 0 << "Unknown 0x000A, 0";
    QTest::newRow("0x00 unknown") << 0x00 << 0 << "Unknown 0x0000, 0";
    // 0x27, 0x39 and 0x73 lie between the first named row 0x01 and the last 0xA9, so the named
    // types are not contiguous.
    QTest::newRow("0x27 gap") << 0x27 << 1 << "Unknown 0x0027, 1";
    QTest::newRow("0x39 gap") << 0x39 << 0 << "Unknown 0x0039, 0";
    QTest::newRow("0x73 gap") << 0x73 << 0 << "Unknown 0x0073, 0";
    QTest::newRow("0xAA first beyond") << 0xAA << 0 << "Unknown 0x00AA, 0";
    // 0x01A9 has the same low byte as the named 0xA9 yet is unknown, so all 16 bits take part in
    // the lookup.
    QTest::newRow("0x01A9 high byte") << 0x01A9 << 0 << "Unknown 0x01A9, 0";
    QTest::newRow("0xFFFF max") << 0xFFFF << 255 << "Unknown 0xFFFF, 255";
}

void tst_KVHandlerTexts::moduleTypeNames()
{
    QFETCH(int, moduleType);
    QFETCH(int, systemType);
    QFETCH(QString, expected);
    // The int columns are narrowed to quint16 and quint8 here; 0xFFFF and 255 are the largest
    // values of each.
    QCOMPARE(KVHandler::GetModuleTypeStr(quint16(moduleType), quint8(systemType)), expected);
}

// Counts every 16-bit type, with system type 0, whose name lacks the unknown prefix. Adding or
// removing a named type changes 89 and fails this test.
void tst_KVHandlerTexts::moduleNameTableHas89Rows()
{
    int named = 0;
    // The counter is an int run up to 0xFFFF inclusive. A quint16 counter would wrap to 0 and
    // never end the loop.
    for (int type = 0; type <= 0xFFFF; ++type) {
        if (!KVHandler::GetModuleTypeStr(quint16(type), 0).startsWith(QLatin1String("Unknown 0x")))
            ++named;
    }
    QCOMPARE(named, 89);
}

void tst_KVHandlerTexts::moduleNamesAreTranslated()
{
    TranslatorGuard guard;
    // Names from the table, system-dependent names and the unknown format all pass through the
    // translation function.
    QCOMPARE(KVHandler::GetModuleTypeStr(0x61, 0), QStringLiteral("<Display>"));
    QCOMPARE(KVHandler::GetModuleTypeStr(0x8D, 11), QStringLiteral("<FHG Module>"));
    QCOMPARE(KVHandler::GetModuleTypeStr(0x0B, 4), QStringLiteral("<Unknown 0x000B, 4>"));
}

void tst_KVHandlerTexts::mainboardTypes_data()
{
    QTest::addColumn<int>("moduleType");
    QTest::addColumn<bool>("mainboard");

    // 0x20 is a mainboard but 0x0120 is not, so the high byte counts here as well.
    QTest::newRow("0x33") << 0x33 << false;
    QTest::newRow("0x95") << 0x95 << true;
    QTest::newRow("0x0120") << 0x0120 << false;
    QTest::newRow("0x20") << 0x20 << true;
    QTest::newRow("0x21") << 0x21 << false;
    QTest::newRow("0x34") << 0x34 << true;
    QTest::newRow("0x8B") << 0x8B << true;
    QTest::newRow("0x8D") << 0x8D << false;
    QTest::newRow("0x00") << 0x00 << false;
}

void tst_KVHandlerTexts::mainboardTypes()
{
    QFETCH(int, moduleType);
    QFETCH(bool, mainboard);
    QCOMPARE(KVHandler::IsModuleTypeMainboard(quint16(moduleType)), mainboard);
}

void tst_KVHandlerTexts::mainboardListIsExactly22Types()
{
    // The list is in ascending order because the scan below appends in ascending order. Any change
    // to the mainboard set changes this comparison.
    const QList<int> expected = {0x20, 0x32, 0x34, 0x60, 0x71, 0x72, 0x74, 0x76, 0x77, 0x78, 0x7C,
                                 0x7D, 0x80, 0x83, 0x84, 0x85, 0x88, 0x8B, 0x8E, 0x8F, 0x91, 0x95};
    QList<int> found;
    for (int type = 0; type <= 0xFFFF; ++type) {
        if (KVHandler::IsModuleTypeMainboard(quint16(type)))
            found.append(type);
    }
    QCOMPARE(found, expected);
}

void tst_KVHandlerTexts::picTypes_data()
{
    QTest::addColumn<int>("moduleType");
    QTest::addColumn<bool>("pic");

    // These rows bound the PIC range at 0x20 to 0x2F inclusive: 0x1F and 0x30 fall outside, and so
    // does 0x0120.
    QTest::newRow("0x1F") << 0x1F << false;
    QTest::newRow("0x20") << 0x20 << true;
    QTest::newRow("0x26") << 0x26 << true;
    QTest::newRow("0x2F") << 0x2F << true;
    QTest::newRow("0x30") << 0x30 << false;
    QTest::newRow("0x0120") << 0x0120 << false;
}

void tst_KVHandlerTexts::picTypes()
{
    QFETCH(int, moduleType);
    QFETCH(bool, pic);
    QCOMPARE(KVHandler::IsModuleTypePIC(quint16(moduleType)), pic);
}

void tst_KVHandlerTexts::metaTypesRegisterOnce()
{
    // Registration comes first because QMetaType::type returns UnknownType for a name that has not
    // been registered.
    KVHandler::registerMetaTypes();
    QHash<QByteArray, int> first;
    for (const char* name : kRegisteredNames) {
        const int id = QMetaType::type(name);
        // The failing type name is passed as the message, so the report shows which registration
        // is missing.
        QVERIFY2(id != QMetaType::UnknownType, name);
        QVERIFY2(QMetaType::isRegistered(id), name);
        first.insert(name, id);
    }
    // The ids belong to the declared C++ types, so typed and named lookups agree.
    QCOMPARE(first.value("RegGetStatusTypes"), qMetaTypeId<RegGetStatusTypes>());
    QCOMPARE(first.value("DevModes"), qMetaTypeId<DevModes>());
    QCOMPARE(first.value("KVCloudConnection::tCloudConnectionState"),
             qMetaTypeId<KVCloudConnection::tCloudConnectionState>());
    // Distinct ids show the two status enumerations are registered as separate types.
    QVERIFY(first.value("RegGetStatusTypes") != first.value("RegSetStatusTypes"));

    // A second registration must be harmless: every name keeps the id from the first round.
    KVHandler::registerMetaTypes();
    for (const char* name : kRegisteredNames)
        QCOMPARE(QMetaType::type(name), first.value(name));
}

void tst_KVHandlerTexts::queuedStatusCrossesThreads()
{
    KVHandler::registerMetaTypes();

    QThread thread;
    // The sender has no parent so that it can be moved to the worker thread. It is deleted by
    // deleteLater once the thread finishes.
    auto* sender = new StatusSender;
    StatusReceiver receiver;
    // The move happens before start, so the invoked lambdas below run in the worker thread.
    sender->moveToThread(&thread);
    connect(&thread, &QThread::finished, sender, &QObject::deleteLater);
    // Connected by signature strings, as the plug-ins connect register signals.
    QVERIFY(QObject::connect(sender, SIGNAL(statusChanged(RegGetStatusTypes)), &receiver,
                             SLOT(onStatus(RegGetStatusTypes)), Qt::QueuedConnection));
    thread.start();
    // Because sender is the context object, the lambda runs in the worker thread. The emit there
    // is then queued to the receiver in the test thread.
    QMetaObject::invokeMethod(
        sender, [sender] { emit sender->statusChanged(RegGetTimeout); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        sender, [sender] { emit sender->statusChanged(RegGetEmergencyTimeout); }, Qt::QueuedConnection);

    // QTRY_COMPARE spins the test thread's event loop, which is what delivers the queued calls to
    // the receiver, until both arrive or the timeout passes.
    QTRY_COMPARE(receiver.received.size(), 2);
    // Both calls go from one sender to one receiver over a queued connection, so they arrive in
    // the order they were emitted.
    QCOMPARE(receiver.received.at(0), RegGetTimeout);
    QCOMPARE(receiver.received.at(1), RegGetEmergencyTimeout);
    QCOMPARE(receiver.receivedIn, QThread::currentThread());

    thread.quit();
    // If the worker does not stop within 5000 ms, wait returns false and the test fails.
    QVERIFY(thread.wait(5000));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which the translator installation relies on.
QTEST_GUILESS_MAIN(tst_KVHandlerTexts)
#include "tst_kvhandlertexts.moc"
