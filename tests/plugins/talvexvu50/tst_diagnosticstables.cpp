/*
 * Exercises the diagnostics tables at two levels: single DiagnosticsTable objects fed hand-built
 * register buffers, and the full set of tables a TalvexVU50View builds when its diagnostics tab is
 * first clicked. Buffers go straight into the cell slots (register, parameters, limit-value and
 * status-bit reads) with a null sender. The tests then check the cell's stored text and raw value,
 * its limits, the label text it shows and the "type" property that selects its style. Helpers in
 * the anonymous namespace find a table by its first header text, a row by its label or button text
 * and a cell by row and column, and they end the run through qFatal when any of these is missing.
 * The view-level tests build the content through openDiagnostics before they touch any cell,
 * because nothing exists until then.
 */
#include "diagnosticsformatters.h"
#include "diagnosticstable.h"
#include "diagnosticstablecell.h"
#include "diagnosticstablerowheaderorbutton.h"
#include "diagnosticstables.h"
#include "talvexvu50view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

namespace {

// Builds a little-endian 16-bit buffer: value goes in bytes offset and offset + 1, and every other
// byte is zero. Without size the buffer ends right after the value, so u16At(2, 12000) gives four
// bytes with 0xE0 at index 2 and 0x2E at index 3. A larger size pads the tail, which lets the
// limit-value tests pass a buffer of 44 bytes that holds a field at offset 28.
QByteArray u16At(int offset, quint16 value, int size = -1)
{
    QByteArray data(size < 0 ? offset + 2 : size, '\0');
    data[offset] = char(value & 0xFF);
    data[offset + 1] = char(value >> 8);
    return data;
}

// Feeds data to the cell as if a raw register read had arrived, with no sender. Status defaults to
// success, so the failure cases only need to name the error.
void read(DiagnosticsTableCell* cell, const QByteArray& data, RegGetStatusTypes status = RegGetSuccessful)
{
    cell->slotRegisterRead(nullptr, status, RegDataRaw, data, 0, false);
}

// Same, but into the slot that receives the cell's parameters register, which is where the limits
// come from.
void readParameters(DiagnosticsTableCell* cell, const QByteArray& data)
{
    cell->slotParametersRegisterRead(nullptr, RegGetSuccessful, RegDataRaw, data, 0, false);
}

// The tests read the style a cell picked from its "type" dynamic property, such as "label",
// "label-limit-ok", "label-limit-low" or "label-limit-high".
QString styleOf(const QWidget* widget)
{
    return widget->property("type").toString();
}

// A row header holds either a plain label or a button (such as "Lock"), and the row's name is the
// text of whichever widget it is.
QString rowName(DiagnosticsTableRowHeaderOrButton* row)
{
    QWidget* widget = row->widget();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    return qobject_cast<QAbstractButton*>(widget)->text();
}

// Tables are told apart only by the text of their first header, which holds the table title.
// qFatal ends the run when no table matches, so the return after it only satisfies the compiler.
DiagnosticsTable* tableOf(TalvexVU50View& view, const QString& title)
{
    for (const DiagnosticsTables::Entry& entry : view.diagnosticsTables()->entries) {
        if (entry.table->headers.at(0)->text() == title)
            return entry.table;
    }
    qFatal("no table %s", qPrintable(title));
    return nullptr;
}

// The index returned into rows is also the first index into cells.
int rowOf(DiagnosticsTable* table, const QString& name)
{
    for (int i = 0; i < table->rows.size(); ++i) {
        if (rowName(table->rows[i]) == name)
            return i;
    }
    qFatal("no row %s", qPrintable(name));
    return -1;
}

DiagnosticsTableCell* cellOf(TalvexVU50View& view, const QString& title, const QString& row, int column = 0)
{
    DiagnosticsTable* table = tableOf(view, title);
    // value() returns an empty list or null for an index out of range. A missing column, like an
    // empty slot in cells, therefore comes out as null and reaches the qFatal below.
    DiagnosticsTableCell* cell = table->cells.value(rowOf(table, row)).value(column);
    if (!cell)
        qFatal("no cell %s/%s/%d", qPrintable(title), qPrintable(row), column);
    return cell;
}

void openDiagnostics(TalvexVU50View& view)
{
    // Emitting the tab bar signal directly stands in for a user click on tab 3. The view builds
    // its diagnostics content in response, and every view-level test relies on that index.
    emit view.controlTabWidget()->tabBarClicked(3);
}

} // namespace

// Each private slot is a Qt Test case. Each _data slot supplies the rows that QFETCH reads in the
// slot of the same name without the suffix.
class TestDiagnosticsTables : public QObject
{
    Q_OBJECT

private slots:
    void precisionAndDivisor_data();
    void precisionAndDivisor();
    void decodesByDataType_data();
    void decodesByDataType();
    void failedOrShortReadsChangeNothing();
    void standardParametersByLength();
    void limitValueWinsAndWideTypesStayPlain();
    void statusBitsRerunFormatter();
    void addCellReturnsExistingCell();
    void visibilityHidesEmptyColumns();

    void contentBuiltOnFirstVisit();
    void busSupplyLimits_data();
    void busSupplyLimits();
    void amp4InputColouredByCounts();
    void serviceModeShowsServiceRows();
    void builtAfterUnlockStartsUnlocked();
    void harmonicsRowsFollowTheirRelays();
    void rowButtonsRelay();
};

// Each row reads the same 7200 through a 32-bit cell. With divisor 3600 and decimals -1 the cell
// is expected to pick 3 decimals and show 2.000, and with divisor 5 and decimals -1 it picks 0 and
// shows 1440. Explicit decimals win, so 3600 with 1 shows 2.0, and 1000 with 0 rounds 7.2 to 7.
void TestDiagnosticsTables::precisionAndDivisor_data()
{
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("shownDecimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("3600, -1") << 3600 << -1 << 3 << "2.000";
    QTest::newRow("5, -1") << 5 << -1 << 0 << "1440";
    QTest::newRow("3600, 1") << 3600 << 1 << 1 << "2.0";
    QTest::newRow("1000, 0") << 1000 << 0 << 0 << "7";
}

void TestDiagnosticsTables::precisionAndDivisor()
{
    QFETCH(int, divisor);
    QFETCH(int, decimals);
    QFETCH(int, shownDecimals);
    QFETCH(QString, text);
    DiagnosticsTable table;
    // addCell takes column, row, module type, register id, data type and an optional byte offset,
    // since cells is indexed by row and then column. The setters return the cell, so the calls
    // chain.
    DiagnosticsTableCell* cell = table.addCell(0, 0, 0x62, 0x80, 0x04)->setDivisor(divisor, decimals);
    QCOMPARE(cell->decimals, shownDecimals);
    QByteArray data(4, '\0');
    const quint32 raw = 7200; // seconds
    for (int i = 0; i < 4; ++i)
        data[i] = char((raw >> (8 * i)) & 0xFF);
    read(cell, data);
    QCOMPARE(cell->text, text);

    // setPrecision(-2, 2) is expected to become a divisor of 100 with no decimals.
    DiagnosticsTableCell* precise = table.addCell(1, 0, 0x62, 0x81, 0x02)->setPrecision(-2, 2);
    QCOMPARE(precise->decimals, 0);
    QCOMPARE(precise->divisor, 100);
}

void TestDiagnosticsTables::decodesByDataType_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("byteOffset");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("raw");

    // byteOffset 1 skips the leading zero, so the 8-bit read takes 0xC8 = 200. The raw column says
    // that only the 8-bit and 16-bit types are expected to set rawValue.
    QTest::newRow("8-bit unsigned") << 0x01 << 1 << QByteArray("\x00\xC8", 2) << "200" << true;
    QTest::newRow("16-bit unsigned") << 0x12 << 0 << QByteArray("\xFF\xFF", 2) << "65535" << true;
    QTest::newRow("32-bit unsigned") << 0x14 << 0 << QByteArray("\xFF\xFF\xFF\xFF", 4) << "4294967295" << false;
    // 0x3FC00000 read little-endian is 1.5 as an IEEE float. The NaN row below changes only the
    // top byte, and with it the cell keeps its placeholder "-".
    QTest::newRow("float") << 0x24 << 0 << QByteArray("\x00\x00\xC0\x3F", 4) << "1.5" << false;
    QTest::newRow("float NaN keeps the text") << 0x24 << 0 << QByteArray("\x00\x00\xC0\x7F", 4) << "-" << false;
    // Offset 1 skips the 'x', and the text stops at the first zero byte, so "junk" is dropped.
    QTest::newRow("string to the first zero") << 0x40 << 1 << QByteArray("xV1.2\0junk", 10) << "V1.2" << false;
    QTest::newRow("unknown type keeps the text") << 0x07 << 0 << QByteArray("\x01", 1) << "-" << false;
}

void TestDiagnosticsTables::decodesByDataType()
{
    QFETCH(int, dataType);
    QFETCH(int, byteOffset);
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QFETCH(bool, raw);
    DiagnosticsTable table;
    DiagnosticsTableCell* cell = table.addCell(0, 0, 0x8B, 0x10, dataType, byteOffset);
    if (dataType == 0x24)
        cell->setPrecision(1, 0);
    read(cell, data);
    QCOMPARE(cell->text, text);
    QCOMPARE(cell->rawValue.present, raw);
    // QLabel::text() is what the label shows. Without limits it must equal the stored text, with
    // no arrow prefix.
    QCOMPARE(cell->QLabel::text(), text);
}

void TestDiagnosticsTables::failedOrShortReadsChangeNothing()
{
    DiagnosticsTable table;
    // A 16-bit cell at byte offset 2, scaled by 1000 and shown with one decimal. It holds the
    // placeholder "-" until a good read arrives.
    DiagnosticsTableCell* cell = table.addCell(0, 0, 0x62, 0x1B, 0x02, 2)->setDivisor(1000, 1);
    QCOMPARE(cell->text, QStringLiteral("-"));
    read(cell, u16At(2, 12000), RegGetTimeout);
    QCOMPARE(cell->text, QStringLiteral("-"));
    // Two bytes cannot hold a field at offset 2, so this read is ignored even though it succeeded.
    read(cell, QByteArray(2, '\0'));
    QCOMPARE(cell->text, QStringLiteral("-"));
    // 12000 / 1000 with one decimal gives "12.0".
    read(cell, u16At(2, 12000));
    QCOMPARE(cell->text, QStringLiteral("12.0"));
    // A CRC error after a good read keeps both the text and the raw value from that read.
    read(cell, u16At(2, 9000), RegGetCRCError);
    QCOMPARE(cell->text, QStringLiteral("12.0"));
    QCOMPARE(cell->rawValue.value, 12000);
}

void TestDiagnosticsTables::standardParametersByLength()
{
    DiagnosticsTable table;
    // setParametersRegister is expected to select parameters register 0x42 by default.
    DiagnosticsTableCell* cell = table.addCell(0, 0, 0x62, 0x12, 0x02)->setParametersRegister();
    QCOMPARE(cell->parametersRegisterId, 0x42);
    read(cell, u16At(0, 50));
    // The high limit sits in bytes 6-7 and the low limit in bytes 8-9, both 16-bit little-endian.
    // The length of the buffer therefore decides which limits are taken.
    QByteArray params(10, '\0');
    params[6] = char(100); // high 100
    params[8] = char(60);  // low 60
    // Eight bytes cover only the high limit. The value 50 is under 100 and nothing bounds it
    // below, so the style is ok.
    readParameters(cell, params.left(8));
    QVERIFY(cell->highLimit.present);
    QVERIFY(!cell->lowLimit.present);
    QCOMPARE(styleOf(cell), QStringLiteral("label-limit-ok"));
    // Nine bytes still lack the second byte of the low limit, so that limit stays absent.
    readParameters(cell, params.left(9));
    QVERIFY(!cell->lowLimit.present);
    readParameters(cell, params);
    QCOMPARE(cell->lowLimit.value, 60);
    QCOMPARE(cell->highLimit.value, 100);
    // With all ten bytes, 50 falls under the low limit of 60. The style turns low and the label
    // gets a down-arrow prefix, while the stored text keeps the bare number.
    QCOMPARE(styleOf(cell), QStringLiteral("label-limit-low"));
    QCOMPARE(cell->QLabel::text(), QStringLiteral("\u2193 50"));
    QCOMPARE(cell->text, QStringLiteral("50"));
}

void TestDiagnosticsTables::limitValueWinsAndWideTypesStayPlain()
{
    DiagnosticsTable table;
    // A 32-bit cell: even with a low limit of 10 and a value of 0, it keeps the plain "label"
    // style.
    DiagnosticsTableCell* wide = table.addCell(0, 0, 0x6A, 0x8C, 0x04);
    wide->setLowLimit([] { OptionalValue v; v.set(10); return v; }());
    read(wide, QByteArray(4, '\0'));
    QCOMPARE(styleOf(wide), QStringLiteral("label"));

    // The second cell is judged by a value read from another register (0x7C, field at byte 28),
    // not by its own value.
    DiagnosticsTableCell* cell = table.addCell(0, 1, 0x6A, 0x12, 0x02)->setLimitValueRegister(0x7C, 28);
    OptionalValue high;
    high.set(500);
    cell->setHighLimit(high);
    read(cell, u16At(0, 10)); // own value below the limit
    QCOMPARE(styleOf(cell), QStringLiteral("label-limit-ok"));
    // A limit value of 900 is above the high limit of 500, so the cell turns high. The label still
    // shows its own value 10 behind an up arrow.
    cell->slotLimitValueRegisterRead(nullptr, RegGetSuccessful, RegDataRaw, u16At(28, 900), 0, false);
    QCOMPARE(styleOf(cell), QStringLiteral("label-limit-high"));
    QCOMPARE(cell->QLabel::text(), QStringLiteral("\u2191 10"));
    cell->slotLimitValueRegisterRead(nullptr, RegGetSuccessful, RegDataRaw, QByteArray(28, '\0'), 0, false);
    QCOMPARE(cell->limitValue.value, 900); // too short: unchanged
}

void TestDiagnosticsTables::statusBitsRerunFormatter()
{
    DiagnosticsTable table;
    // The formatter turns the 32-bit value into text. With device status bits in use, a change of
    // those bits formats the last value read again, without a new read.
    DiagnosticsTableCell* cell =
        table.addCell(0, 0, 0x8A, 0x34, 0x04)->setTextFormatter(formatFlowSwitchState)->setUsesDeviceStatusBits();
    cell->slotDeviceStatusBitsChanged(nullptr, 4); // nothing read yet: text stays
    QCOMPARE(cell->text, QStringLiteral("-"));
    cell->slotDeviceStatusBitsChanged(nullptr, 0);
    // With status bits 0, the value 1 formats as "Flow present". Switching the bits to 4 below
    // reformats the same value.
    read(cell, QByteArray("\x01\x00\x00\x00", 4));
    QCOMPARE(cell->text, QStringLiteral("Flow present"));
    cell->slotDeviceStatusBitsChanged(nullptr, 4);
    QCOMPARE(cell->text, QStringLiteral("No flow present"));
    QCOMPARE(cell->QLabel::text(), QStringLiteral("No flow present"));
}

void TestDiagnosticsTables::addCellReturnsExistingCell()
{
    DiagnosticsTable table;
    // The single row is a service row (second argument true), so any cell added to it starts
    // hidden.
    table.addRow(QStringLiteral("service"), true, false);
    DiagnosticsTableCell* first = table.addCell(2, 0, 0x62, 0x10, 0x02)->setDivisor(10, 1);
    QVERIFY(first->hidden);
    // A second addCell at the same column and row returns the first cell unchanged and ignores the
    // new module type, register and data type.
    QCOMPARE(table.addCell(2, 0, 0x63, 0x11, 0x01), first);
    QCOMPARE(first->moduleType, 0x62);
    QCOMPARE(first->divisor, 10);
    // Adding at column 2 pads row 0 to three entries, with nulls in the columns that have no cell.
    QCOMPARE(table.cells.at(0).size(), 3);
    QVERIFY(!table.cells.at(0).at(0));
}

void TestDiagnosticsTables::visibilityHidesEmptyColumns()
{
    QWidget page;
    auto* table = new DiagnosticsTable();
    // Header 0 is the title, and headers 1 and 2 belong to columns 0 and 1. Row r1 is a service
    // row.
    table->addHeader("T")->addHeader("A")->addHeader("B")->addRow("r0", false, false)->addRow("r1", true, false);
    table->addCell(0, 0, 1, 1, 0x02)->setUnit("V");
    table->addCell(1, 1, 1, 2, 0x02);
    page.setLayout(table->buildLayout());
    QVERIFY(!table->headers[2]->isHidden()); // all shown before the first pass
    table->updateVisibility();
    QVERIFY(!table->headers[0]->isHidden());
    QVERIFY(!table->headers[1]->isHidden());
    // The only cell in column 1 sits in the service row, which is hidden while service is locked,
    // so that column's header hides too.
    QVERIFY(table->headers[2]->isHidden());
    QVERIFY(table->cells[1][1]->isHidden());
    table->serviceUnlocked = true;
    table->updateVisibility();
    QVERIFY(!table->headers[2]->isHidden());
    QVERIFY(!table->cells[1][1]->isHidden());
    // Hiding row 0 hides its cell and the cell's unit label. Column 0 is then left with no visible
    // cell, so its header goes as well.
    table->rows[0]->slotSetVisible(false);
    QVERIFY(table->cells[0][0]->isHidden());
    QVERIFY(table->cells[0][0]->unitLabel->isHidden());
    QVERIFY(table->headers[1]->isHidden());
}

void TestDiagnosticsTables::contentBuiltOnFirstVisit()
{
    TalvexVU50View view;
    // Nothing is built until the diagnostics tab is first visited.
    QVERIFY(!view.diagnosticsTables());
    QVERIFY(view.diagnosticsTableCells().isEmpty());
    QSignalSpy setup(&view, &TalvexVU50View::signalSetupDiagnostics);
    openDiagnostics(view);
    QCOMPARE(setup.count(), 1);
    QVERIFY(view.diagnosticsTables());
    // The DiagnosticsTables object itself serves as the page's layout.
    QCOMPARE(view.diagnosticsPage()->layout(), view.diagnosticsTables());
    QStringList titles;
    for (const auto& entry : view.diagnosticsTables()->entries)
        titles << entry.table->headers.at(0)->text() + (entry.wide ? "*" : "");
    QCOMPARE(titles, QStringList({"Timing", "Pulse tuning", "Photo diodes", "System voltages", "Runtime",
                                  "State machines", "Temperature monitoring", "Pump diodes*"}));
    const QList<DiagnosticsTableCell*> cells = view.diagnosticsTableCells();
    // Counts only the non-null entries, because rows are padded with nulls where a column has no
    // cell.
    QCOMPARE(int(std::count_if(cells.begin(), cells.end(), [](DiagnosticsTableCell* c) { return c; })), 81);

    DiagnosticsTableCell* runtime = cellOf(view, "Runtime", "Seed runtime");
    QCOMPARE(runtime->moduleType, 0x62);
    QCOMPARE(runtime->registerId, 0x80);
    QCOMPARE(runtime->divisor, 3600);
    QCOMPARE(runtime->unitText, QStringLiteral("Hrs"));
    DiagnosticsTableCell* amp3 = cellOf(view, "Pump diodes", "Amp 3 diode", 2);
    QCOMPARE(amp3->parametersRegisterId, 0x27);
    QVERIFY(amp3->serviceOnly);
    // A parameters value of 100 is expected to give this cell a low limit of -400.
    readParameters(amp3, QByteArray("\x64\x00", 2));
    QCOMPARE(amp3->lowLimit.value, -400);
    DiagnosticsTableCell* status = cellOf(view, "Pulse tuning", "Status");
    read(status, QByteArray("\x00\x00\x84\x00", 4)); // bits 23 and 18
    QCOMPARE(status->text, QStringLiteral("Busy error"));

    // Service locked: "Pump diodes" loses its "Voltage" and "Monitor" titles after the pass.
    DiagnosticsTable* pumps = tableOf(view, "Pump diodes");
    // Before any visibility pass, every header is still shown.
    QVERIFY(!pumps->headers[3]->isHidden());
    view.slotSetServiceUnlocked(false);
    QVERIFY(!pumps->headers[1]->isHidden());
    QVERIFY(!pumps->headers[2]->isHidden());
    QVERIFY(pumps->headers[3]->isHidden());
    QVERIFY(pumps->headers[4]->isHidden());
}

void TestDiagnosticsTables::busSupplyLimits_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("style");
    // The cell shows raw / 1000 with one decimal and is ok from 10000 to 14000 inclusive. The
    // check uses the raw value, not the rounded text: 9999 shows as 10.0 yet is low, and 14001
    // shows as 14.0 yet is high.
    QTest::newRow("9999") << 9999 << "\u2193 10.0" << "label-limit-low";
    QTest::newRow("10000") << 10000 << "10.0" << "label-limit-ok";
    QTest::newRow("12000") << 12000 << "12.0" << "label-limit-ok";
    QTest::newRow("14000") << 14000 << "14.0" << "label-limit-ok";
    QTest::newRow("14001") << 14001 << "\u2191 14.0" << "label-limit-high";
}

void TestDiagnosticsTables::busSupplyLimits()
{
    QFETCH(int, raw);
    QFETCH(QString, shown);
    QFETCH(QString, style);
    TalvexVU50View view;
    openDiagnostics(view);
    DiagnosticsTableCell* seed = cellOf(view, "System voltages", "Kelvaro - Seed");
    QCOMPARE(seed->registerId, 0x1B);
    read(seed, u16At(0, quint16(raw)));
    QCOMPARE(seed->QLabel::text(), shown);
    QCOMPARE(styleOf(seed), style);
}

void TestDiagnosticsTables::amp4InputColouredByCounts()
{
    TalvexVU50View view;
    openDiagnostics(view);
    DiagnosticsTableCell* signal = cellOf(view, "Photo diodes", "Amp 4 input", 1);
    QCOMPARE(signal->registerId, 0x12);
    QCOMPARE(signal->limitValueRegisterId, 0x7C);
    QCOMPARE(signal->parametersRegisterId, 0x7F);
    // The low limit of 1000 comes from bytes 42-43 of the parameters register.
    readParameters(signal, u16At(42, 1000));
    QCOMPARE(signal->lowLimit.value, 1000);
    read(signal, u16At(0, 5)); // its own value is far below the limit
    // The style follows the limit value at byte 28 of a 44-byte buffer. 1500 is above the low
    // limit of 1000, so the style is ok despite the cell's own value of 5. 999 turns it low, and
    // the label then shows 5 with a down arrow.
    signal->slotLimitValueRegisterRead(nullptr, RegGetSuccessful, RegDataRaw, u16At(28, 1500, 44), 0, false);
    QCOMPARE(styleOf(signal), QStringLiteral("label-limit-ok"));
    signal->slotLimitValueRegisterRead(nullptr, RegGetSuccessful, RegDataRaw, u16At(28, 999, 44), 0, false);
    QCOMPARE(styleOf(signal), QStringLiteral("label-limit-low"));
    QCOMPARE(signal->QLabel::text(), QStringLiteral("\u2193 5"));
}

void TestDiagnosticsTables::serviceModeShowsServiceRows()
{
    TalvexVU50View view;
    view.show();
    openDiagnostics(view);
    DiagnosticsTable* runtime = tableOf(view, "Runtime");
    QWidget* recalibrate = runtime->rows[rowOf(runtime, "Recalibrate seed")]->widget();
    DiagnosticsTableCell* count = cellOf(view, "Runtime", "Seed recalibration count");
    QVERIFY(recalibrate->isHidden());
    QVERIFY(count->isHidden());
    // Entry 6 is "Temperature monitoring" in the order checked in contentBuiltOnFirstVisit, and
    // its whole frame is service-only.
    QWidget* temperatureFrame = view.diagnosticsTables()->entries.at(6).frame;
    QVERIFY(temperatureFrame->isHidden());
    // Unlocking shows the service rows, cells and frames, and locking again hides them.
    view.slotSetServiceUnlocked(true);
    QVERIFY(!recalibrate->isHidden());
    QVERIFY(!count->isHidden());
    QVERIFY(!temperatureFrame->isHidden());
    QVERIFY(!cellOf(view, "Pump diodes", "Amp 4 diode", 3)->isHidden());
    view.slotSetServiceUnlocked(false);
    QVERIFY(recalibrate->isHidden());
    QVERIFY(count->isHidden());
    QVERIFY(temperatureFrame->isHidden());
}

void TestDiagnosticsTables::builtAfterUnlockStartsUnlocked()
{
    TalvexVU50View view;
    // Service is unlocked before the content exists, so the tables must take over that state when
    // they are built.
    view.slotSetServiceUnlocked(true);
    openDiagnostics(view);
    QVERIFY(!cellOf(view, "Runtime", "Seed recalibration count")->isHidden());
    QVERIFY(!view.diagnosticsTables()->entries.at(6).frame->isHidden());
    QVERIFY(tableOf(view, "Runtime")->serviceUnlocked);
}

void TestDiagnosticsTables::harmonicsRowsFollowTheirRelays()
{
    TalvexVU50View view;
    view.slotSetServiceUnlocked(true);
    openDiagnostics(view);
    DiagnosticsTableCell* power = cellOf(view, "Photo diodes", "Harmonics power", 1);
    DiagnosticsTableCell* oven2 = cellOf(view, "Runtime", "Harmonics oven 2 runtime");
    DiagnosticsTableCell* beta5 = cellOf(view, "Pulse tuning", "Dispersion \u03B25");
    QCOMPARE(power->moduleType, 0); // no harmonics module known when built
    QVERIFY(power->isHidden());
    QVERIFY(beta5->isHidden());
    // Module 0x90 shows the power row but not the oven 2 runtime. 0x93, reported next, shows oven
    // 2 as well.
    view.slotHarmonicsModulePresent(true, 0x90);
    QVERIFY(!power->isHidden());
    QVERIFY(oven2->isHidden());
    view.slotHarmonicsModulePresent(true, 0x93);
    QVERIFY(!oven2->isHidden());
    // Reporting a module does not write its type into the cell.
    QCOMPARE(power->moduleType, 0);
    // A module reported absent hides both rows again.
    view.slotHarmonicsModulePresent(false, 0);
    QVERIFY(power->isHidden());
    QVERIFY(oven2->isHidden());
    // The Dispersion β5 row appears only once the view is told that it is supported.
    view.setTPSR_D5_Supported(true);
    QVERIFY(!beta5->isHidden());
}

void TestDiagnosticsTables::rowButtonsRelay()
{
    TalvexVU50View view;
    view.slotSetServiceUnlocked(true);
    openDiagnostics(view);
    DiagnosticsTable* runtime = tableOf(view, "Runtime");
    // Row buttons relay to signals. "Lock" goes out through the view's serviceLockSignal and
    // "Recalibrate seed" through signalSeedStarShiftSESAMSpot, each once per click, and neither
    // button fires the other's signal.
    QSignalSpy lock(&view.serviceLockSignal, &DiagnosticsTableSignal::signal);
    QSignalSpy recalibration(&view, &TalvexVU50View::signalSeedStarShiftSESAMSpot);
    qobject_cast<QAbstractButton*>(runtime->rows[rowOf(runtime, "Lock")]->widget())->click();
    QCOMPARE(lock.count(), 1);
    QCOMPARE(recalibration.count(), 0);
    // Nothing starts the procedure here, so the view does not wait for it.
    qobject_cast<QAbstractButton*>(runtime->rows[rowOf(runtime, "Recalibrate seed")]->widget())->click();
    QCOMPARE(recalibration.count(), 1);
    QCOMPARE(lock.count(), 1);
}

QTEST_MAIN(TestDiagnosticsTables)
#include "tst_diagnosticstables.moc"
