// The status-text schemes of the main-laser extensions: interlock table, error codes with the
// address split, the precedence between the two on the status line, firmware-text shortening.
#include "talvexstatustexts.h"

#include <QtTest>

class TestTalvexStatusTexts : public QObject
{
    Q_OBJECT

private slots:
    void interlockTable_data();
    void interlockTable();
    void dusmarInterlockTable_data();
    void dusmarInterlockTable();
    void errorCodes_data();
    void errorCodes();
    void precedence_data();
    void precedence();
    void reportingModuleScheme_data();
    void reportingModuleScheme();
    void accessoryStatusBits_data();
    void accessoryStatusBits();
    void accessoryErrorCode();
    void firmwareText_data();
    void firmwareText();
};

void TestTalvexStatusTexts::interlockTable_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("lamp");
    QTest::addColumn<bool>("reset");

    const quint32 red = Indicator::Red;
    QTest::newRow("waiting for reset") << 0x0001 << "Interlock: Waiting for reset<br>(Click to reset)"
                                       << quint32(Indicator::Orange) << true;
    QTest::newRow("closed") << 0x0002 << "" << quint32(Indicator::Green) << false;
    QTest::newRow("key switch") << 0x0100 << "Interlock: Key switch" << red << false;
    QTest::newRow("door switch") << 0x0200 << "Interlock: Door switch" << red << false;
    QTest::newRow("external module") << 0x0300 << "Interlock: External module" << red << false;
    QTest::newRow("powerfail") << 0x0400 << "Interlock: Powerfail" << red << false;
    QTest::newRow("MCU blocks") << 0x0500 << "Interlock: MCU blocks" << red << false;
    QTest::newRow("relay, low end") << 0xFF00 << "Interlock: Relay contact failure" << red << false;
    QTest::newRow("relay before off") << 0xFF02 << "Interlock: Relay contact failure" << red << false;
    QTest::newRow("relay, high end") << 0xFFFF << "Interlock: Relay contact failure" << red << false;
    QTest::newRow("off") << 0x0102 << "Interlock: Off" << red << false;
    QTest::newRow("off, other high byte") << 0x7E02 << "Interlock: Off" << red << false;
    QTest::newRow("unknown 0x0003") << 0x0003 << "iLockStatus: 0x0003" << red << false;
    QTest::newRow("unknown 0x1234") << 0x1234 << "iLockStatus: 0x1234" << red << false;
    QTest::newRow("unknown, lower-case hex") << 0x00AB << "iLockStatus: 0x00ab" << red << false;
    QTest::newRow("zero") << 0x0000 << "iLockStatus: 0x0000" << red << false;
}

void TestTalvexStatusTexts::interlockTable()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(quint32, lamp);
    QFETCH(bool, reset);

    TalvexStatusTexts texts("TalvexExt");
    const TalvexStatusTexts::Update update = texts.interlockRead(quint16(value));
    QCOMPARE(texts.interlockText(), text);
    QCOMPARE(update.lamp, lamp);
    QCOMPARE(update.resetVisible, reset);
    // No error held: the interlock text takes the status line.
    QVERIFY(update.statusTextChanged);
    QCOMPARE(update.statusText, text);
}

void TestTalvexStatusTexts::dusmarInterlockTable_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // Four codes of their own; an unknown code joins the relay and "Off" texts.
    QTest::newRow("application layer") << 0x0400 << "Interlock: Application layer interlock";
    QTest::newRow("internal module") << 0x0500 << "Interlock: Internal module";
    QTest::newRow("power failure") << 0x0600 << "Interlock: Power failure";
    QTest::newRow("reset not allowed") << 0x0700 << "Interlock: Reset not allowed";
    QTest::newRow("relay and off") << 0xFF02 << "Interlock: Relay contact failureInterlock: Off";
    QTest::newRow("relay") << 0xFF00 << "Interlock: Relay contact failure";
    QTest::newRow("off") << 0x0602 << "Interlock: Off";
    QTest::newRow("unknown") << 0x0800 << "iLockStatus: 0x0800";
    QTest::newRow("key switch as before") << 0x0100 << "Interlock: Key switch";
}

void TestTalvexStatusTexts::dusmarInterlockTable()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    TalvexStatusTexts texts("DusmarMainExt", TalvexStatusTexts::InterlockTable::Dusmar);
    texts.interlockRead(quint16(value));
    QCOMPARE(texts.interlockText(), text);
}

void TestTalvexStatusTexts::errorCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("ownAddress");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("red");

    QTest::newRow("other address") << 0x0305 << 1 << "Error on address 3\nError code 5" << true;
    QTest::newRow("own address, watchdog") << 0x0305 << 3 << "Watchdog timeout." << true;
    QTest::newRow("no address, interlock opened") << 0x0002 << 1 << "Interlock opened while emission on." << true;
    QTest::newRow("other address wins over code 2") << 0x0402 << 1 << "Error on address 4\nError code 2" << true;
    QTest::newRow("plain code") << 0x0017 << 1 << "Error code 23" << true;
    QTest::newRow("own address, plain code") << 0x01FF << 1 << "Error code 255" << true;
    QTest::newRow("address without code") << 0x0300 << 1 << "" << false;
    QTest::newRow("none") << 0x0000 << 1 << "" << false;
}

void TestTalvexStatusTexts::errorCodes()
{
    QFETCH(int, code);
    QFETCH(int, ownAddress);
    QFETCH(QString, text);
    QFETCH(bool, red);

    TalvexStatusTexts texts("TalvexExt");
    const TalvexStatusTexts::Update update = texts.errorCodeChanged(quint16(code), quint8(ownAddress));
    QCOMPARE(update.statusText, text);
    QCOMPARE(update.lamp, red ? Indicator::Red : Indicator::Green);
    QVERIFY(update.statusTextChanged);
    QCOMPARE(texts.errorCode(), quint16(code));
}

void TestTalvexStatusTexts::precedence_data()
{
    // A sequence of events ("i" interlock value, "e" error code, module at address 1) and the
    // status line after each: "-" where the line is left as it was.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("interlock while an error is held")
        << QStringList{"e0105", "i0001"} << QStringList{"Watchdog timeout.", "-"};
    QTest::newRow("error replaces interlock text")
        << QStringList{"i0200", "e0002"} << QStringList{"Interlock: Door switch", "Interlock opened while emission on."};
    QTest::newRow("cleared error keeps a held interlock text")
        << QStringList{"i0200", "e0005", "e0000"} << QStringList{"Interlock: Door switch", "Watchdog timeout.", "-"};
    QTest::newRow("cleared error blanks without interlock text")
        << QStringList{"i0002", "e0005", "e0000"} << QStringList{"", "Watchdog timeout.", ""};
    QTest::newRow("interlock after the error cleared")
        << QStringList{"e0005", "i0100", "e0000", "i0002"}
        << QStringList{"Watchdog timeout.", "-", "-", ""};
}

void TestTalvexStatusTexts::precedence()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, lines);

    TalvexStatusTexts texts("TalvexExt");
    QString line = QStringLiteral("<start>");
    for (int i = 0; i < events.size(); ++i) {
        const QString& event = events.at(i);
        const quint16 value = quint16(event.mid(1).toUInt(nullptr, 16));
        const TalvexStatusTexts::Update update = event.startsWith(QLatin1Char('i')) ? texts.interlockRead(value)
                                                                                   : texts.errorCodeChanged(value, 1);
        if (update.statusTextChanged)
            line = update.statusText;
        if (lines.at(i) == QLatin1String("-"))
            QVERIFY2(!update.statusTextChanged, qPrintable(event));
        else
            QCOMPARE(line, lines.at(i));
    }
}

void TestTalvexStatusTexts::reportingModuleScheme_data()
{
    // As precedence, for a laser at address 1 whose error register names the reporting module
    // in its high byte; the last column is the status lamp after the last event.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("red");

    QTest::newRow("own code") << QStringList{"e0107"} << QStringList{"Error code 7."} << true;
    QTest::newRow("own watchdog") << QStringList{"e0105"} << QStringList{"Watchdog timeout."} << true;
    QTest::newRow("own interlock opened") << QStringList{"e0102"} << QStringList{"Interlock opened while emission on."}
                                          << true;
    QTest::newRow("another module") << QStringList{"e0503"} << QStringList{"Error on address 5."} << true;
    QTest::newRow("address 0 is another module") << QStringList{"e0007"} << QStringList{"Error on address 0."}
                                                 << true;
    QTest::newRow("cleared own code leaves a shown interlock text")
        << QStringList{"i0100", "e0100"} << QStringList{"Interlock: Key switch", "Interlock: Key switch"} << false;
    QTest::newRow("an own code 0 holds nothing")
        << QStringList{"e0100", "i0200"} << QStringList{"", "Interlock: Door switch"} << false;
    QTest::newRow("cleared error shows the held interlock text")
        << QStringList{"e0107", "i0100", "e0100"} << QStringList{"Error code 7.", "-", "Interlock: Key switch"}
        << false;
}

void TestTalvexStatusTexts::reportingModuleScheme()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, lines);
    QFETCH(bool, red);

    TalvexStatusTexts texts("BRANNICExt");
    texts.setErrorScheme(TalvexStatusTexts::ErrorScheme::ReportingModule);
    QString line = QStringLiteral("<start>");
    Indicator::Color statusLamp = Indicator::Grey;
    for (int i = 0; i < events.size(); ++i) {
        const QString& event = events.at(i);
        const quint16 value = quint16(event.mid(1).toUInt(nullptr, 16));
        const bool interlock = event.startsWith(QLatin1Char('i'));
        const TalvexStatusTexts::Update update = interlock ? texts.interlockRead(value) : texts.errorCodeChanged(value, 1);
        if (!interlock)
            statusLamp = update.lamp;
        if (update.statusTextChanged)
            line = update.statusText;
        if (lines.at(i) == QLatin1String("-"))
            QVERIFY2(!update.statusTextChanged, qPrintable(event));
        else
            QCOMPARE(line, lines.at(i));
    }
    QCOMPARE(statusLamp, red ? Indicator::Red : Indicator::Green);
}

void TestTalvexStatusTexts::accessoryStatusBits_data()
{
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<quint32>("interlockLamp");
    QTest::addColumn<quint32>("statusLamp");
    QTest::addColumn<bool>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("shutterLamp"); // bit 8

    const quint32 green = Indicator::Green, red = Indicator::Red, orange = Indicator::Orange, grey = Indicator::Grey;
    QTest::newRow("none") << 0x0000u << green << green << false << "" << grey;
    QTest::newRow("bit 2 alone: off in module") << 0x0004u << green << green << false << "Interlock: Off in module"
                                                << grey;
    QTest::newRow("bit 3 alone: off in module") << 0x0008u << green << green << false << "Interlock: Off in module"
                                                << grey;
    QTest::newRow("0x000C: no text") << 0x000Cu << green << green << false << "" << grey;
    QTest::newRow("interlock open, shutter open") << 0x0102u << red << green << false << "" << green;
    QTest::newRow("busy") << 0x1000u << green << orange << false << "" << grey;
    QTest::newRow("busy outside the mask") << 0x4000u << green << green << false << "" << grey;
    QTest::newRow("0x8000: fault") << 0x8000u << green << green << true << "" << grey;
}

void TestTalvexStatusTexts::accessoryStatusBits()
{
    QFETCH(quint32, bits);
    QFETCH(quint32, interlockLamp);
    QFETCH(quint32, statusLamp);
    QFETCH(bool, fault);
    QFETCH(QString, text);
    QFETCH(quint32, shutterLamp);

    const TalvexStatusTexts::StatusBits status = TalvexStatusTexts::statusBitsOf(bits, 0x3000);
    QCOMPARE(quint32(status.interlockLamp), interlockLamp);
    QCOMPARE(quint32(status.statusLamp), statusLamp);
    QCOMPARE(status.fault, fault);
    QCOMPARE(status.statusText, text);
    QCOMPARE(quint32(TalvexStatusTexts::bitLamp(bits, 8)), shutterLamp);
}

void TestTalvexStatusTexts::accessoryErrorCode()
{
    TalvexStatusTexts::Update update = TalvexStatusTexts::accessoryErrorCode(1234, QString());
    QVERIFY(update.statusTextChanged);
    QCOMPARE(update.statusText, QStringLiteral("Error code 1234."));
    QCOMPARE(update.lamp, Indicator::Red);
    // Cleared while a status-bit text is held: the lamp turns green, the text stays.
    update = TalvexStatusTexts::accessoryErrorCode(0, QStringLiteral("Interlock: Off in module"));
    QVERIFY(!update.statusTextChanged);
    QCOMPARE(update.lamp, Indicator::Green);
    update = TalvexStatusTexts::accessoryErrorCode(0, QString());
    QVERIFY(update.statusTextChanged);
    QCOMPARE(update.statusText, QString());
}

void TestTalvexStatusTexts::firmwareText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortened");

    QTest::newRow("cut after the digits") << "MB 1234 B 12" << "MB 1234";
    QTest::newRow("no whitespace before") << "1234 ABC" << "1234 ABC";
    QTest::newRow("match at the start") << " 1234 X" << " 1234 X";
    QTest::newRow("five digits") << "V1.2 12345 " << "V1.2 12345 ";
    QTest::newRow("tab as whitespace") << "FW\t2024\tbuild" << "FW\t2024";
    QTest::newRow("first of two groups") << "A 1111 B 2222 C" << "A 1111";
    QTest::newRow("digits at the end") << "MB 1234" << "MB 1234";
    QTest::newRow("empty") << "" << "";
}

void TestTalvexStatusTexts::firmwareText()
{
    QFETCH(QString, text);
    QFETCH(QString, shortened);
    QCOMPARE(TalvexStatusTexts::shortFirmwareVersion(text), shortened);
    // Idempotent.
    QCOMPARE(TalvexStatusTexts::shortFirmwareVersion(shortened), shortened);
}

QTEST_GUILESS_MAIN(TestTalvexStatusTexts)
#include "tst_talvexstatustexts.moc"
