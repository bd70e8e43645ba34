#include "diagnosticsbinding.h"
#include "diagnosticstable.h"
#include "diagnosticstablecell.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"

#include <QtTest>

#include <memory>

// The cells bound to devices that live in the test's thread: no bus, the registers' signals
// are emitted by hand.
class TestDiagnosticsBinding : public QObject
{
    Q_OBJECT

private slots:
    void bindsCellsToTheirModules();
    void heldRegistersAreNotReadAgain_data();
    void heldRegistersAreNotReadAgain();
};

void TestDiagnosticsBinding::bindsCellsToTheirModules()
{
    auto booster = std::make_unique<KVDevice>(quint8(3), quint16(0x6A), true, true, nullptr);
    auto secondBooster = std::make_unique<KVDevice>(quint8(4), quint16(0x6A), true, true, nullptr);
    auto shutter = std::make_unique<KVDevice>(quint8(5), quint16(0x8A), true, true, nullptr);
    shutter->setDeviceStatusBits(4, true);
    KVRegister* existing = KVHandler::registerCreate(booster.get(), 0x7C, PriorityLow, RegDataRaw);
    QVERIFY(existing);
    const int boosterRegisters = KVHandler::registerGetAll(booster.get()).size();
    const int secondBoosterRegisters = KVHandler::registerGetAll(secondBooster.get()).size();
    const int shutterRegisters = KVHandler::registerGetAll(shutter.get()).size();

    DiagnosticsTable table;
    DiagnosticsTableCell* counts = table.addCell(0, 0, 0x6A, 0x7C, 0x02, 28)->setParametersRegister(0x7F);
    DiagnosticsTableCell* signal = table.addCell(1, 0, 0x6A, 0x12, 0x02)
                                       ->setParametersRegister(0x7F)
                                       ->setLimitValueRegister(0x7C, 28);
    DiagnosticsTableCell* flow = table.addCell(0, 1, 0x8A, 0x34, 0x04)
                                     ->setTextFormatter([](quint32 bits, const QByteArray&, QString& text) {
                                         text = QString::number(bits);
                                     })
                                     ->setUsesDeviceStatusBits();
    DiagnosticsTableCell* missing = table.addCell(0, 2, 0x62, 0x1B, 0x02);

    QList<DiagnosticsTableCell*> cells{counts, nullptr, signal, flow, missing};
    bindDiagnosticsCells({booster.get(), secondBooster.get(), shutter.get()}, cells);

    // The first booster holds every booster register; the existing 0x7C is shared.
    QCOMPARE(KVHandler::registerGetAll(secondBooster.get()).size(), secondBoosterRegisters);
    QCOMPARE(KVHandler::registerGet(booster.get(), 0x7C), existing);
    QCOMPARE(KVHandler::registerGetAll(booster.get()).size(), boosterRegisters + 2); // 0x7F and 0x12
    QVERIFY(KVHandler::registerGet(booster.get(), 0x12));
    QCOMPARE(KVHandler::registerGetAll(shutter.get()).size(), shutterRegisters + 1);

    // A status-bits cell got the current bits at once and follows them; nothing read yet.
    QCOMPARE(flow->statusBits, 4u);
    QByteArray content(28 + 2, '\0');
    content[28] = char(0x10);
    content[29] = char(0x27); // 10000
    emit existing->sigRegisterRead(existing, RegGetSuccessful, RegDataRaw, content, 1, true);
    QCOMPARE(counts->text, QStringLiteral("10000"));
    QCOMPARE(signal->limitValue.value, 10000);
    KVRegister* parameters = KVHandler::registerGet(booster.get(), 0x7F);
    QByteArray limits(10, '\0');
    limits[6] = char(0x64); // high 100
    emit parameters->sigRegisterRead(parameters, RegGetSuccessful, RegDataRaw, limits, 1, true);
    QCOMPARE(counts->highLimit.value, 100);
    QCOMPARE(signal->highLimit.value, 100);
    QCOMPARE(signal->property("type").toString(), QStringLiteral("label-limit-high"));
    emit shutter->sigDeviceStatusBitsChanged(shutter.get(), 0);
    QCOMPARE(flow->statusBits, 0u);

    // A cell of a module that is not on the port stays unbound.
    QCOMPARE(missing->text, QStringLiteral("-"));
}

// A register the device already held belongs to its owner (the extension): binding asks no read
// of it, which the owner could take as its own request, and shows its last read instead.
void TestDiagnosticsBinding::heldRegistersAreNotReadAgain_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<QByteArray>("lastRead");
    QTest::addColumn<bool>("requested");
    QTest::addColumn<QString>("text");
    QTest::newRow("made for the cell") << false << QByteArray() << true << "-";
    QTest::newRow("held, read before") << true << QByteArray::fromHex("2A000000") << false << "42";
    QTest::newRow("held, not read yet") << true << QByteArray() << false << "-";
}

void TestDiagnosticsBinding::heldRegistersAreNotReadAgain()
{
    QFETCH(bool, held);
    QFETCH(QByteArray, lastRead);
    QFETCH(bool, requested);
    QFETCH(QString, text);
    auto board = std::make_unique<KVDevice>(quint8(1), quint16(0x8B), true, true, nullptr);
    if (held) {
        KVRegister* reg = KVHandler::registerCreate(board.get(), 0xEC, PriorityLow, RegDataRaw);
        QVERIFY(reg);
        if (!lastRead.isEmpty())
            reg->storeReadContent(RegGetSuccessful, lastRead, 0, false);
    }
    DiagnosticsTable table;
    DiagnosticsTableCell* counter = table.addCell(0, 0, 0x8B, 0xEC, 0x04);
    bindDiagnosticsCells({board.get()}, {counter});
    KVRegister* reg = KVHandler::registerGet(board.get(), 0xEC);
    QVERIFY(reg);
    QCOMPARE(reg->hasReadRequest(), requested);
    // The last read reaches the cell queued, as every read of a register does.
    QCoreApplication::processEvents();
    QCOMPARE(counter->text, text);
    // Later reads reach the cell either way.
    reg->storeReadContent(RegGetSuccessful, QByteArray::fromHex("2B000000"), 0, false);
    QCOMPARE(counter->text, QStringLiteral("43"));
}

QTEST_MAIN(TestDiagnosticsBinding)
#include "tst_diagnosticsbinding.moc"
