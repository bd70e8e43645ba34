// The status-text schemes of the main-laser extensions: interlock table, error codes with the
// address split, the precedence between the two on the status line, firmware-text shortening.
#include "talvexstatustexts.h"

#include <QtTest>

#include <utility>

namespace {

// Tables in the forms the products fill: excerpts of a product's own interlock and error tables
// (the FS-10's), an error table whose texts hold "%1" for "Error code <n>:" (the Ulvane XP's),
// one whose texts name their code themselves (the Zephra harmonic module's), and one where
// "%1" is the number alone (the line cards', NUVRO, Jurel and the THG module's).
TalvexStatusTexts::ProductTable ownTable()
{
    // Entries match the whole 16-bit value before any range rule. So 0xFF02 takes its own text,
    // though the rest of 0xFF00-0xFFFF gives relayFailure, and the null text of 0x0002 reads as an
    // empty interlock text.
    TalvexStatusTexts::ProductTable t;
    t.interlock = {
        {0x0001, "Interlock: Waiting for reset<br>(Click to reset)", Indicator::Orange, true},
        {0x0002, nullptr, Indicator::Green, false},
        {0x1000, "Interlock source voltage error", Indicator::Red, false},
        {0xFF02, "Interlock loop closed, but a relay error is detected", Indicator::Red, false},
    };
    // This table has no Off text, so 0x0102 is reported as unknown, and so is the main-laser key
    // switch 0x0100.
    t.relayFailure = "Interlock: Relay contact failure";
    // CodeOnly ignores the address byte: 0x0305 reads as code 5, Watchdog, whatever the own
    // address.
    t.report = TalvexStatusTexts::ErrorReport::CodeOnly;
    // The table is indexed by the low byte. Code 0 means no error, so the null first entry never
    // shows. Codes past the end, such as 6 or 255, fall back to "Error code <n>".
    t.errors = {nullptr, "Power off", "Interlock open", "Main power supply voltage low", "Memory error", "Watchdog"};
    // %1 takes the code and %2 the entry: code 1 gives "Error code 1: Power off".
    t.errorForm = "Error code %1: %2";
    // In the rows every error report takes the line, and a zero code blanks it even over a held
    // interlock text.
    t.errorAlwaysShown = true;
    return t;
}

// The error-table forms read interlock values as the main lasers do, with relay and "Off" texts
// joined and no reset button.
TalvexStatusTexts::ProductTable errorTableForm(QVector<const char*> errors, const char* unknown,
                                               const char* codeLabel)
{
    // Starting from mainLaserTable keeps its causes, key switch and MCU blocks among them.
    // Clearing resetVisible leaves 0x0001 with its waiting text and orange lamp but without the
    // reset button.
    TalvexStatusTexts::ProductTable t = TalvexStatusTexts::mainLaserTable();
    for (TalvexStatusTexts::InterlockEntry& entry : t.interlock)
        entry.resetVisible = false;
    // joinRelayAndOff makes 0xFF02 show the relay text followed directly by the Off text, with no
    // separator between them.
    t.joinRelayAndOff = true;
    t.errors = std::move(errors);
    // unknownError serves null entries and codes past the end. A %1 in either text is filled with
    // codeLabel, itself formatted with the code; with a null codeLabel, %1 is the bare number.
    t.unknownError = unknown;
    t.codeLabel = codeLabel;
    return t;
}

// The status texts of a product form by name.
TalvexStatusTexts textsOf(const QString& product)
{
    // A name alone gives the default table, the one the interlockTable and errorCodes rows test;
    // the other forms pass a table in.
    if (product == QLatin1String("talvex"))
        return TalvexStatusTexts("TalvexExt");
    if (product == QLatin1String("dusmar"))
        return TalvexStatusTexts("DusmarMainExt", TalvexStatusTexts::dusmarTable());
    if (product == QLatin1String("nembril"))
        return TalvexStatusTexts("NembrilExt", TalvexStatusTexts::nembrilTable());
    if (product == QLatin1String("reporting"))
        return TalvexStatusTexts("BRANNICExt", TalvexStatusTexts::reportingModuleTable());
    if (product == QLatin1String("own"))
        return TalvexStatusTexts("TalvexFS10Ext", ownTable());
    // These entries put %1 before the text, so code 3 reads "Error code 3: Low voltage". Codes 1,
    // 6 and 7 have null entries and code 8 has none; all of these take the unknown text.
    if (product == QLatin1String("labelled"))
        return TalvexStatusTexts("UlvaneXPExt",
                                 errorTableForm({nullptr, nullptr, "%1 Interlock opened while emission on.",
                                                 "%1 Low voltage", "%1 Memory problem", "%1 Communication Watchdog",
                                                 nullptr, nullptr},
                                                "%1 Unknown error", "Error code %1:"));
    // The entries here already name their number and unknownError is empty, so code 5, or any code
    // past the end, gives an empty text with a red lamp.
    if (product == QLatin1String("plain"))
        return TalvexStatusTexts("HarmonicModuleExt",
                                 errorTableForm({nullptr, nullptr, nullptr, "3: Low Voltage", "4: Memory Problem",
                                                 nullptr},
                                                "", "Error code %1:"));
    // Q_ASSERT checks only in debug builds; in other builds any unknown name falls through to the
    // numbered form.
    Q_ASSERT(product == QLatin1String("numbered"));
    // With a null codeLabel, "%1: Memory Problem" gives "4: Memory Problem" for code 4, and the
    // unknown text gives "Error code 3." for code 3.
    return TalvexStatusTexts("HarmonicModuleExt",
                             errorTableForm({nullptr, nullptr, "Interlock opened while emission on.", nullptr,
                                             "%1: Memory Problem"},
                                            "Error code %1.", nullptr));
}

// Plays events ("i" interlock value, "e" error code of the module at address 1, both in hex) and
// compares the status line after each with lines ("-": the line is left as it was); statusLamp
// is the lamp of the last error code.
void play(TalvexStatusTexts& texts, const QStringList& events, const QStringList& lines, Indicator::Color* statusLamp)
{
    // "<start>" matches no expected line, so a row that expects a text before any change has taken
    // place fails.
    QString line = QStringLiteral("<start>");
    for (int i = 0; i < events.size(); ++i) {
        const QString& event = events.at(i);
        // Everything after the type letter is read as hex; toUInt returns 0 when parsing fails.
        const quint16 value = quint16(event.mid(1).toUInt(nullptr, 16));
        const bool interlock = event.startsWith(QLatin1Char('i'));
        // Error events always report own address 1.
        const TalvexStatusTexts::Update update = interlock ? texts.interlockRead(value) : texts.errorCodeChanged(value, 1);
        if (!interlock)
            *statusLamp = update.lamp;
        // line follows the status line and moves only when an update reports a change. After a "-"
        // row, the next row is therefore compared against the older text.
        if (update.statusTextChanged)
            line = update.statusText;
        // lines is read with at(i) for every event, so it needs at least as many entries as
        // events.
        if (lines.at(i) == QLatin1String("-"))
            QVERIFY2(!update.statusTextChanged, qPrintable(event));
        else
            QCOMPARE(line, lines.at(i));
    }
}

} // namespace

// The slots cover the default interlock and error tables, which text wins the status line, the
// product forms of textsOf, accessory status bits and firmware texts.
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
    void productInterlock_data();
    void productInterlock();
    void productErrors_data();
    void productErrors();
    void productPrecedence_data();
    void productPrecedence();
    void accessoryStatusBits_data();
    void accessoryStatusBits();
    void accessoryErrorCode();
    void firmwareText_data();
    void firmwareText();
};

// The default table maps 0x0001 to the waiting text with an orange lamp and reset button, and
// 0x0002 to an empty green text. A high byte 01 to 05 over a zero low byte names a cause. In the
// rows, 0xFF00 to 0xFFFF, 0xFF02 included, is relay failure, and any other low byte 0x02 is Off.
// Everything else, 0x0000 too, is "iLockStatus: 0x" with four lower-case hex digits, in red.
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

// High bytes 04 and 05 get new texts and 06 and 07 are added, while 01 keeps the key switch;
// 0x0800 is still unknown.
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
    TalvexStatusTexts texts("DusmarMainExt", TalvexStatusTexts::dusmarTable());
    texts.interlockRead(quint16(value));
    QCOMPARE(texts.interlockText(), text);
}

// The high byte is the module address and the low byte the code. Another nonzero address shows
// "Error on address <a>", a line break, then "Error code <c>", even when the code has a text of
// its own, as 0x0402 does. The own address or address 0 uses the code's text (5 watchdog, 2
// interlock opened), else "Error code <n>" in decimal, so 0x17 gives 23. A zero code gives an
// empty text and a green lamp, whatever the address.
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
    // errorCode keeps the whole word, address byte included, and a fresh object reports a change
    // even for an empty text.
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

    // A held error keeps interlock reads off the line, even the waiting text.
    QTest::newRow("interlock while an error is held")
        << QStringList{"e0105", "i0001"} << QStringList{"Watchdog timeout.", "-"};
    QTest::newRow("error replaces interlock text")
        << QStringList{"i0200", "e0002"} << QStringList{"Interlock: Door switch", "Interlock opened while emission on."};
    // Clearing reports no change while a non-empty interlock text is held, and blanks the line
    // when the held text is empty.
    QTest::newRow("cleared error keeps a held interlock text")
        << QStringList{"i0200", "e0005", "e0000"} << QStringList{"Interlock: Door switch", "Watchdog timeout.", "-"};
    QTest::newRow("cleared error blanks without interlock text")
        << QStringList{"i0002", "e0005", "e0000"} << QStringList{"", "Watchdog timeout.", ""};
    // The key switch read during the error is not shown, and the clear reports no change. The next
    // interlock read takes the line, here with an empty text.
    QTest::newRow("interlock after the error cleared")
        << QStringList{"e0005", "i0100", "e0000", "i0002"}
        << QStringList{"Watchdog timeout.", "-", "-", ""};
}

void TestTalvexStatusTexts::precedence()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, lines);

    TalvexStatusTexts texts("TalvexExt");
    // play writes the lamp only on error events, and this slot does not check it, so Grey is just
    // a start value.
    Indicator::Color statusLamp = Indicator::Grey;
    play(texts, events, lines, &statusLamp);
}

void TestTalvexStatusTexts::reportingModuleScheme_data()
{
    // As precedence, for a laser at address 1 whose error register names the reporting module
    // in its high byte; the last column is the status lamp after the last event.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("red");

    // Here the high byte is the reporting module. When it equals the own address 1, the low byte
    // gives "Error code 7." with a full stop, or a named text. Any other value, 0 included, gives
    // "Error on address <a>." without the code.
    QTest::newRow("own code") << QStringList{"e0107"} << QStringList{"Error code 7."} << true;
    QTest::newRow("own watchdog") << QStringList{"e0105"} << QStringList{"Watchdog timeout."} << true;
    QTest::newRow("own interlock opened") << QStringList{"e0102"} << QStringList{"Interlock opened while emission on."}
                                          << true;
    QTest::newRow("another module") << QStringList{"e0503"} << QStringList{"Error on address 5."} << true;
    QTest::newRow("address 0 is another module") << QStringList{"e0007"} << QStringList{"Error on address 0."}
                                                 << true;
    // A zero code from the own module is no error: the key switch text stays on the line and the
    // lamp ends green.
    QTest::newRow("cleared own code leaves a shown interlock text")
        << QStringList{"i0100", "e0100"} << QStringList{"Interlock: Key switch", "Interlock: Key switch"} << false;
    // e0100 holds nothing, so the door switch read that follows is shown at once.
    QTest::newRow("an own code 0 holds nothing")
        << QStringList{"e0100", "i0200"} << QStringList{"", "Interlock: Door switch"} << false;
    // Unlike the default table, clearing brings back the interlock text read while the error was
    // held.
    QTest::newRow("cleared error shows the held interlock text")
        << QStringList{"e0107", "i0100", "e0100"} << QStringList{"Error code 7.", "-", "Interlock: Key switch"}
        << false;
}

void TestTalvexStatusTexts::reportingModuleScheme()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, lines);
    QFETCH(bool, red);

    TalvexStatusTexts texts("BRANNICExt", TalvexStatusTexts::reportingModuleTable());
    Indicator::Color statusLamp = Indicator::Grey;
    play(texts, events, lines, &statusLamp);
    // A failed check inside play returns from play alone, not from this slot, so the lamp
    // comparison is skipped once a line has failed.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(statusLamp, red ? Indicator::Red : Indicator::Green);
}

// The forms differ in the causes they know and in how they treat 0xFF02. dusmarTable, nembrilTable
// and the errorTableForm forms join the relay and Off texts; reportingModuleTable gives the relay
// text alone, and the own table its own entry. Only the errorTableForm forms hide the reset button
// on 0x0001.
void TestTalvexStatusTexts::productInterlock_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("lamp");
    QTest::addColumn<bool>("reset");

    const quint32 red = Indicator::Red, orange = Indicator::Orange, green = Indicator::Green;
    const QString waiting = QStringLiteral("Interlock: Waiting for reset<br>(Click to reset)");
    QTest::newRow("dusmar waiting") << "dusmar" << 0x0001 << waiting << orange << true;
    QTest::newRow("dusmar closed") << "dusmar" << 0x0002 << "" << green << false;
    QTest::newRow("dusmar reset not allowed, lamp") << "dusmar" << 0x0700 << "Interlock: Reset not allowed" << red
                                                    << false;
    // A high-byte cause needs a zero low byte: 0x0701 is unknown although 0x0700 is named.
    QTest::newRow("dusmar 0x0701") << "dusmar" << 0x0701 << "iLockStatus: 0x0701" << red << false;

    QTest::newRow("nembril waiting") << "nembril" << 0x0001 << waiting << orange << true;
    QTest::newRow("nembril door") << "nembril" << 0x0200 << "Interlock: Door switch" << red << false;
    QTest::newRow("nembril powerfail") << "nembril" << 0x0400 << "Interlock: Powerfail" << red << false;
    QTest::newRow("nembril MCU blocks") << "nembril" << 0x0500 << "Interlock: MCU blocks" << red << false;
    // nembrilTable stops at 0x0500, so 0x0600 is unknown.
    QTest::newRow("nembril 0x0600") << "nembril" << 0x0600 << "iLockStatus: 0x0600" << red << false;
    QTest::newRow("nembril relay and off") << "nembril" << 0xFF02 << "Interlock: Relay contact failureInterlock: Off"
                                           << red << false;
    QTest::newRow("nembril relay") << "nembril" << 0xFF10 << "Interlock: Relay contact failure" << red << false;
    QTest::newRow("nembril off") << "nembril" << 0x0502 << "Interlock: Off" << red << false;

    QTest::newRow("reporting waiting") << "reporting" << 0x0001 << waiting << orange << true;
    QTest::newRow("reporting relay first") << "reporting" << 0xFF02 << "Interlock: Relay contact failure" << red
                                           << false;
    QTest::newRow("reporting powerfail") << "reporting" << 0x0400 << "Interlock: Powerfail" << red << false;
    QTest::newRow("reporting 0x0600") << "reporting" << 0x0600 << "iLockStatus: 0x0600" << red << false;

    QTest::newRow("own waiting") << "own" << 0x0001 << waiting << orange << true;
    QTest::newRow("own closed") << "own" << 0x0002 << "" << green << false;
    QTest::newRow("own entry") << "own" << 0x1000 << "Interlock source voltage error" << red << false;
    QTest::newRow("own entry before relay") << "own" << 0xFF02 << "Interlock loop closed, but a relay error is detected"
                                            << red << false;
    QTest::newRow("own relay") << "own" << 0xFF05 << "Interlock: Relay contact failure" << red << false;
    // The own table has neither the Off rule nor the main-laser causes.
    QTest::newRow("own: no off text") << "own" << 0x0102 << "iLockStatus: 0x0102" << red << false;
    QTest::newRow("own: main-laser code unknown") << "own" << 0x0100 << "iLockStatus: 0x0100" << red << false;

    QTest::newRow("labelled waiting, no reset") << "labelled" << 0x0001 << waiting << orange << false;
    QTest::newRow("labelled closed") << "labelled" << 0x0002 << "" << green << false;
    QTest::newRow("labelled key switch") << "labelled" << 0x0100 << "Interlock: Key switch" << red << false;
    QTest::newRow("labelled MCU blocks") << "labelled" << 0x0500 << "Interlock: MCU blocks" << red << false;
    QTest::newRow("labelled relay and off") << "labelled" << 0xFF02 << "Interlock: Relay contact failureInterlock: Off"
                                            << red << false;
    QTest::newRow("labelled off") << "labelled" << 0x0302 << "Interlock: Off" << red << false;
    QTest::newRow("labelled 0x0700") << "labelled" << 0x0700 << "iLockStatus: 0x0700" << red << false;
    QTest::newRow("plain waiting, no reset") << "plain" << 0x0001 << waiting << orange << false;
    QTest::newRow("numbered relay and off") << "numbered" << 0xFF02 << "Interlock: Relay contact failureInterlock: Off"
                                            << red << false;
}

void TestTalvexStatusTexts::productInterlock()
{
    QFETCH(QString, product);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(quint32, lamp);
    QFETCH(bool, reset);

    // textsOf returns a fresh object for each row, so no error is held and the interlock text must
    // take the line.
    TalvexStatusTexts texts = textsOf(product);
    const TalvexStatusTexts::Update update = texts.interlockRead(quint16(value));
    QCOMPARE(texts.interlockText(), text);
    QCOMPARE(quint32(update.lamp), lamp);
    QCOMPARE(update.resetVisible, reset);
    QVERIFY(update.statusTextChanged);
    QCOMPARE(update.statusText, text);
    // interlockTextOf must agree with interlockRead. Its out-parameters start at Grey and at the
    // opposite of reset, so a call that leaves them unwritten fails.
    Indicator::Color tableLamp = Indicator::Grey;
    bool tableReset = !reset;
    QCOMPARE(texts.interlockTextOf(quint16(value), &tableLamp, &tableReset), text);
    QCOMPARE(quint32(tableLamp), lamp);
    QCOMPARE(tableReset, reset);
}

// The dusmar and nembril rows follow the default address split; 0x0A02 shows address 10 in
// decimal.
void TestTalvexStatusTexts::productErrors_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("ownAddress");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("red");

    QTest::newRow("dusmar other address") << "dusmar" << 0x0305 << 1 << "Error on address 3\nError code 5" << true;
    QTest::newRow("dusmar interlock opened") << "dusmar" << 0x0002 << 1 << "Interlock opened while emission on."
                                             << true;
    QTest::newRow("dusmar watchdog") << "dusmar" << 0x0105 << 1 << "Watchdog timeout." << true;
    QTest::newRow("dusmar plain code") << "dusmar" << 0x0017 << 1 << "Error code 23" << true;
    QTest::newRow("nembril other address") << "nembril" << 0x0A02 << 1 << "Error on address 10\nError code 2" << true;
    QTest::newRow("nembril plain code") << "nembril" << 0x0103 << 1 << "Error code 3" << true;
    QTest::newRow("nembril none") << "nembril" << 0x0000 << 1 << "" << false;

    // reportingModuleTable compares the high byte with the ownAddress argument: 0x0905 is the
    // watchdog for own address 9 but "Error on address 9." for own address 1.
    QTest::newRow("reporting own code") << "reporting" << 0x0103 << 1 << "Error code 3." << true;
    QTest::newRow("reporting own watchdog") << "reporting" << 0x0105 << 1 << "Watchdog timeout." << true;
    QTest::newRow("reporting other address") << "reporting" << 0x0905 << 1 << "Error on address 9." << true;
    QTest::newRow("reporting own address 9") << "reporting" << 0x0905 << 9 << "Watchdog timeout." << true;
    QTest::newRow("reporting address only") << "reporting" << 0x0900 << 1 << "" << false;

    QTest::newRow("own first entry") << "own" << 0x0001 << 1 << "Error code 1: Power off" << true;
    QTest::newRow("own last entry") << "own" << 0x0005 << 1 << "Error code 5: Watchdog" << true;
    QTest::newRow("own: address not looked at") << "own" << 0x0305 << 1 << "Error code 5: Watchdog" << true;
    QTest::newRow("own past the end") << "own" << 0x0006 << 1 << "Error code 6" << true;
    QTest::newRow("own code 255") << "own" << 0x00FF << 1 << "Error code 255" << true;
    QTest::newRow("own address only") << "own" << 0x0300 << 1 << "" << false;
    QTest::newRow("own none") << "own" << 0x0000 << 1 << "" << false;

    QTest::newRow("labelled entry") << "labelled" << 0x0003 << 1 << "Error code 3: Low voltage" << true;
    QTest::newRow("labelled own address") << "labelled" << 0x0103 << 1 << "Error code 3: Low voltage" << true;
    QTest::newRow("labelled null entry") << "labelled" << 0x0007 << 1 << "Error code 7: Unknown error" << true;
    QTest::newRow("labelled past the end") << "labelled" << 0x0008 << 1 << "Error code 8: Unknown error" << true;
    QTest::newRow("labelled code 1") << "labelled" << 0x0001 << 1 << "Error code 1: Unknown error" << true;
    QTest::newRow("labelled other address") << "labelled" << 0x0503 << 1 << "Error on address 5\nError code 3"
                                            << true;
    QTest::newRow("labelled none") << "labelled" << 0x0500 << 1 << "" << false;

    // An empty unknownError leaves null and missing entries with no text, yet the lamp is still
    // red.
    QTest::newRow("plain entry") << "plain" << 0x0003 << 1 << "3: Low Voltage" << true;
    QTest::newRow("plain null entry") << "plain" << 0x0005 << 1 << "" << true;
    QTest::newRow("plain past the end") << "plain" << 0x0063 << 1 << "" << true;
    QTest::newRow("plain other address") << "plain" << 0x0204 << 1 << "Error on address 2\nError code 4" << true;

    QTest::newRow("numbered entry") << "numbered" << 0x0002 << 1 << "Interlock opened while emission on." << true;
    QTest::newRow("numbered entry with number") << "numbered" << 0x0004 << 1 << "4: Memory Problem" << true;
    QTest::newRow("numbered null entry") << "numbered" << 0x0003 << 1 << "Error code 3." << true;
    QTest::newRow("numbered past the end") << "numbered" << 0x00C8 << 1 << "Error code 200." << true;
    QTest::newRow("numbered other address") << "numbered" << 0x0520 << 1 << "Error on address 5\nError code 32"
                                            << true;
    // Own address 7 drops the address byte: 0x0720 is code 32, which has no entry.
    QTest::newRow("numbered own address") << "numbered" << 0x0720 << 7 << "Error code 32." << true;
    QTest::newRow("numbered none") << "numbered" << 0x0000 << 1 << "" << false;
}

void TestTalvexStatusTexts::productErrors()
{
    QFETCH(QString, product);
    QFETCH(int, code);
    QFETCH(int, ownAddress);
    QFETCH(QString, text);
    QFETCH(bool, red);

    TalvexStatusTexts texts = textsOf(product);
    // errorTextOf is the lookup without state, and it must match what errorCodeChanged reports on
    // a fresh object.
    QCOMPARE(texts.errorTextOf(quint16(code), quint8(ownAddress)), text);
    const TalvexStatusTexts::Update update = texts.errorCodeChanged(quint16(code), quint8(ownAddress));
    QCOMPARE(update.statusText, text);
    QCOMPARE(update.lamp, red ? Indicator::Red : Indicator::Green);
    QVERIFY(update.statusTextChanged);
    QCOMPARE(texts.errorCode(), quint16(code));
}

void TestTalvexStatusTexts::productPrecedence_data()
{
    // As precedence, for each product form; the last column is the status lamp after the last
    // error code.
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("red");

    // A nonzero word with a zero code shows an empty text yet holds the line. The key switch read
    // and the clear change nothing, and only the next read, the door switch, is shown.
    QTest::newRow("talvex: an address alone holds the line")
        << "talvex" << QStringList{"e0300", "i0100", "e0000", "i0200"} << QStringList{"", "-", "-", "Interlock: Door switch"}
        << false;
    // The error replaces the power failure text and hides the reset-not-allowed read, and its
    // clear leaves the line as it was.
    QTest::newRow("dusmar: error over interlock")
        << "dusmar" << QStringList{"i0600", "e0005", "i0700", "e0000"}
        << QStringList{"Interlock: Power failure", "Watchdog timeout.", "-", "-"} << false;
    // With the held interlock text empty, the clear blanks the line.
    QTest::newRow("nembril: cleared error blanks without interlock text")
        << "nembril" << QStringList{"i0002", "e0003", "e0000"} << QStringList{"", "Error code 3", ""} << false;
    QTest::newRow("own: every report takes the line")
        << "own" << QStringList{"i1000", "e0005", "i0002", "e0000"}
        << QStringList{"Interlock source voltage error", "Error code 5: Watchdog", "-", ""} << false;
    // A zero code blanks the line over the held source-voltage text. Reading the same interlock
    // value again reports a change and brings that text back.
    QTest::newRow("own: cleared error blanks over an interlock text")
        << "own" << QStringList{"i1000", "e0000", "i1000"}
        << QStringList{"Interlock source voltage error", "", "Interlock source voltage error"} << false;
    // As in the default table, the clear leaves the error text in place and the next interlock
    // read replaces it.
    QTest::newRow("labelled: cleared error keeps the interlock text")
        << "labelled" << QStringList{"i0200", "e0003", "e0000", "i0002"}
        << QStringList{"Interlock: Door switch", "Error code 3: Low voltage", "-", ""} << false;
    QTest::newRow("labelled: error held") << "labelled" << QStringList{"e0004", "i0100"}
                                          << QStringList{"Error code 4: Memory problem", "-"} << true;
    // Code 5 has an empty text but is still held. The line keeps the key switch, the door switch
    // read is not shown, and the lamp ends red.
    QTest::newRow("plain: an empty error text leaves an interlock text")
        << "plain" << QStringList{"i0100", "e0005", "i0200"} << QStringList{"Interlock: Key switch", "-", "-"} << true;
    // Another module's address with a zero code is no error here, so the key switch stays and the
    // door switch read is shown.
    QTest::newRow("reporting: address only leaves the interlock text")
        << "reporting" << QStringList{"i0100", "e0500", "i0200"}
        << QStringList{"Interlock: Key switch", "Interlock: Key switch", "Interlock: Door switch"} << false;
}

void TestTalvexStatusTexts::productPrecedence()
{
    QFETCH(QString, product);
    QFETCH(QStringList, events);
    QFETCH(QStringList, lines);
    QFETCH(bool, red);

    TalvexStatusTexts texts = textsOf(product);
    Indicator::Color statusLamp = Indicator::Grey;
    play(texts, events, lines, &statusLamp);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(statusLamp, red ? Indicator::Red : Indicator::Green);
}

// Bits 2 and 3 each alone give "Interlock: Off in module", but both together give nothing. 0x0102
// turns the interlock lamp red. A busy bit inside the mask turns the status lamp orange, while one
// outside does nothing. 0x8000 sets fault and leaves both lamps green.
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

    // 0x3000 is the busy mask, bits 12 and 13, so 0x1000 counts and 0x4000 does not. bitLamp shows
    // a set bit green and a clear one grey.
    const TalvexStatusTexts::StatusBits status = TalvexStatusTexts::statusBitsOf(bits, 0x3000);
    QCOMPARE(quint32(status.interlockLamp), interlockLamp);
    QCOMPARE(quint32(status.statusLamp), statusLamp);
    QCOMPARE(status.fault, fault);
    QCOMPARE(status.statusText, text);
    QCOMPARE(quint32(TalvexStatusTexts::bitLamp(bits, 8)), shutterLamp);
}

void TestTalvexStatusTexts::accessoryErrorCode()
{
    // A nonzero code shows "Error code <n>." in decimal with a red lamp; the second argument is
    // the status-bit text currently held, empty here.
    TalvexStatusTexts::Update update = TalvexStatusTexts::accessoryErrorCode(1234, QString());
    QVERIFY(update.statusTextChanged);
    QCOMPARE(update.statusText, QStringLiteral("Error code 1234."));
    QCOMPARE(update.lamp, Indicator::Red);
    // Cleared while a status-bit text is held: the lamp turns green, the text stays.
    update = TalvexStatusTexts::accessoryErrorCode(0, QStringLiteral("Interlock: Off in module"));
    QVERIFY(!update.statusTextChanged);
    QCOMPARE(update.lamp, Indicator::Green);
    // With nothing held, a zero code reports a change to an empty text.
    update = TalvexStatusTexts::accessoryErrorCode(0, QString());
    QVERIFY(update.statusTextChanged);
    QCOMPARE(update.statusText, QString());
}

// The cut falls right after the first group of exactly four digits with whitespace, space or tab,
// before it. A fifth digit, no whitespace before the group, or a match starting at the very
// beginning of the text, as in " 1234 X", leaves the text whole.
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

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestTalvexStatusTexts)
#include "tst_talvexstatustexts.moc"
