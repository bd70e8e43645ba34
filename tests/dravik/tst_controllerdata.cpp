/*
 * Checks the port and main items that a DeviceHandlerData tree creates over a KVHandler. init
 * makes both fresh for every test and cleanup releases them. Each test gets items from the tree
 * and drives them through their slots: service reports, icon changes, item text and extensions. It
 * then reads their cells by column id and role, while a QSignalSpy on sigDataChanged collects the
 * column id that each change reports as its second argument. Pictures are compared by pixel
 * content against the resource images through sameImage.
 */
#include "testextension.h"

#include "controllerdata.h"
#include "devicehandlerdata.h"
#include "maindata.h"

#include <kvhandler.h>
#include <simpty.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using IdList = QList<int>;

// Port and main items: the per-second traffic report, what the port cells show for serial and
// network ports, the main item's fixed cells, and extension columns asked of the primary only.
class TestControllerData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void serviceReport_data();
    void serviceReport();
    void statusIsSentMinusReceived_data();
    void statusIsSentMinusReceived();
    void networkPort();
    void serialPort();
    void mainItem();
    void extensionColumnsFromPrimaryOnly();
    void iconChangeReports();

private:
    // Created in init and reset last in cleanup, after the tree that was handed its raw pointer.
    std::unique_ptr<KVHandler> kvHandler;
    // Items come from this tree and the tests never delete them themselves; the pointer is null
    // between tests.
    DeviceHandlerData* tree = nullptr;
};

void TestControllerData::init()
{
    kvHandler.reset(new KVHandler);
    // A fresh handler and tree per test keep the pipes and items of one test out of the next; the
    // three null arguments are passed as they stand.
    tree = new DeviceHandlerData(nullptr, kvHandler.get(), nullptr, nullptr);
}

void TestControllerData::cleanup()
{
    // Deleted before the handler is reset, so the tree is never left holding a pointer to a
    // destroyed handler.
    delete tree;
    tree = nullptr;
    kvHandler.reset();
}

void TestControllerData::serviceReport_data()
{
    // Each row gives the nine values of a second report and the column ids that report must name,
    // in order.
    QTest::addColumn<QList<int>>("report");
    QTest::addColumn<IdList>("ids");
    QTest::newRow("same as before") << QList<int>{10, 9, 100, 90, 1, 2, 3, 4, 5} << IdList{};
    // Only the sixth value moves, from 2 to 7, so only column 7 + 5 = 12 is reported.
    QTest::newRow("only CRC") << QList<int>{10, 9, 100, 90, 1, 7, 3, 4, 5} << IdList{12};
    // All nine values differ from the baseline report, so columns 7 to 15 are reported in order.
    QTest::newRow("all change") << QList<int>{11, 8, 101, 91, 2, 3, 4, 5, 6}
                                << IdList{7, 8, 9, 10, 11, 12, 13, 14, 15};
}

void TestControllerData::serviceReport()
{
    QFETCH(QList<int>, report);
    QFETCH(IdList, ids);
    ControllerData* port = tree->createControllerData("P1");
    // The baseline report is sent before the spy exists, so only the differences of the second
    // report are counted.
    port->onServiceReport("P1", 10, 9, 100, 90, 1, 2, 3, 4, 5);
    QSignalSpy spy(port, &DHDataItem::sigDataChanged);
    // The name passed here differs from the port's, yet the test expects the values to be taken
    // all the same.
    port->onServiceReport("other name is not looked at", report[0], report[1], report[2], report[3], report[4],
                          report[5], report[6], report[7], report[8]);
    IdList reported;
    for (const QList<QVariant>& args : qAsConst(spy))
        reported << args.at(1).toInt();
    QCOMPARE(reported, ids);
    // Value i of the report shows in column 7 + i; for example, report[8] shows in column 15.
    for (int i = 0; i < 9; ++i)
        QCOMPARE(port->columnData(7 + i, Qt::DisplayRole), QVariant(report[i]));
}

void TestControllerData::statusIsSentMinusReceived_data()
{
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("status");
    // Column 6 holds sent minus received: 12 - 10 = 2, and 10 - 12 = -2 when more came in than
    // went out.
    QTest::newRow("more sent") << 12 << 10 << 2;
    QTest::newRow("more received") << 10 << 12 << -2;
}

void TestControllerData::statusIsSentMinusReceived()
{
    QFETCH(int, sent);
    QFETCH(int, received);
    QFETCH(int, status);
    ControllerData* port = tree->createControllerData("P1");
    // All other counters are zero, so only the first two feed column 6.
    port->onServiceReport("P1", sent, received, 0, 0, 0, 0, 0, 0, 0);
    QCOMPARE(port->columnData(6, Qt::DisplayRole), QVariant(status));
}

// Compares pixel content by turning both sides into QImage, since QPixmap has no equality
// operator; image names are relative to the item's resource folder.
static bool sameImage(const QVariant& value, const QString& image)
{
    return value.value<QPixmap>().toImage() == QPixmap(":/DeviceHandlerData/Images/" + image).toImage();
}

void TestControllerData::networkPort()
{
    // The pipe is registered before the item is made, so the item finds a network pipe under that
    // name; only PipeOk is accepted.
    QCOMPARE(kvHandler->NetworkPipeAdd("NetA", "127.0.0.1", 0, "127.0.0.1", 0, QAbstractSocket::UdpSocket, 200, false),
             PipeOk);
    ControllerData* port = tree->createControllerData("NetA");
    QCOMPARE(port->columnData(2, Qt::DisplayRole), QVariant("NetA"));
    // The name shows in both column 2 and column 17; column 4 gives the pipe kind and column 5 the
    // handler's extended name.
    QCOMPARE(port->columnData(17, Qt::DisplayRole), QVariant("NetA"));
    QCOMPARE(port->columnData(4, Qt::DisplayRole), QVariant("Network"));
    QCOMPARE(port->columnData(5, Qt::DisplayRole), QVariant(kvHandler->GetExtendedPipeName("NetA")));
    QVERIFY(sameImage(port->columnData(3, Qt::DecorationRole), "netCtrl16.png"));
    // Columns 3 and 18 carry the 16- and 32-pixel variants of the same controller icon.
    QVERIFY(sameImage(port->columnData(18, Qt::DecorationRole), "netCtrl32.png"));
    QVERIFY(sameImage(port->columnData(7, Qt::DecorationRole), "Transmit_16.png"));
    QCOMPARE(port->columnData(16, Qt::DisplayRole), QVariant(QString()));
    // Past the last port column nothing is shown, the transmit column has no tool tip, and column
    // 2 refuses an edit.
    QVERIFY(!port->columnData(19, Qt::DisplayRole).isValid());
    QVERIFY(!port->columnData(7, Qt::ToolTipRole).isValid());
    QVERIFY(!port->setColumnData(2, "x", Qt::EditRole));
    // Headers are static and answer the display role only.
    QCOMPARE(ControllerData::columnHeader(7, Qt::DisplayRole), QVariant("TxTlgsSec"));
    QVERIFY(!ControllerData::columnHeader(7, Qt::ToolTipRole).isValid());
}

void TestControllerData::serialPort()
{
    SimPty pty;
    // Stops the test with the pseudo-terminal's own error text when none can be opened.
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    QVERIFY(kvHandler->SerialPipeAdd(pty.slavePath()));
    ControllerData* port = tree->createControllerData(pty.slavePath());
    // The item made for the terminal's path reports a serial pipe, so its cells use the serial
    // icons and kind text.
    QVERIFY(port->controllerPipeSerial());
    QCOMPARE(port->columnData(4, Qt::DisplayRole), QVariant("Serial"));
    QVERIFY(sameImage(port->columnData(3, Qt::DecorationRole), "usbCtrl16.png"));
    QVERIFY(sameImage(port->columnData(18, Qt::DecorationRole), "usbCtrl32.png"));
    QVERIFY(sameImage(QVariant(port->kvControllerTypeIcon(DevModeNormal)), "usbCtrl16.png"));
}

void TestControllerData::mainItem()
{
    MainData* main = tree->createMainData();
    QCOMPARE(main->columnData(2, Qt::DisplayRole), QVariant("MainName"));
    QCOMPARE(main->columnData(3, Qt::DisplayRole), QVariant("MainType"));
    QCOMPARE(main->columnData(4, Qt::DisplayRole), QVariant("MainDescStr"));
    QVERIFY(sameImage(main->columnData(6, Qt::DecorationRole), "../Images/Cube_32.png"));
    // Column 7 lies past the main item's cells.
    QVERIFY(!main->columnData(7, Qt::DisplayRole).isValid());
    QCOMPARE(MainData::columnHeader(4, Qt::DisplayRole), QVariant("Description"));
    QCOMPARE(main->columnFlags(3), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    QSignalSpy spy(main, &DHDataItem::sigDataChanged);
    main->onDHDataItemIconChanged();
    // One icon change reports two cells.
    QCOMPARE(spy.size(), 2);

    // The icon cells show no text until the owning extension names the system.
    QVERIFY(!main->columnData(5, Qt::DisplayRole).isValid());
    QVERIFY(!main->columnData(6, Qt::DisplayRole).isValid());
    spy.clear();
    // Setting text fills both icon cells and reports two changes; setting the same text a second
    // time reports nothing.
    main->setItemText(QStringLiteral("Bench group"));
    QCOMPARE(main->columnData(5, Qt::DisplayRole), QVariant("Bench group"));
    QCOMPARE(main->columnData(6, Qt::DisplayRole), QVariant("Bench group"));
    QVERIFY(sameImage(main->columnData(6, Qt::DecorationRole), "../Images/Cube_32.png"));
    QCOMPARE(spy.size(), 2);
    main->setItemText(QStringLiteral("Bench group"));
    QCOMPARE(spy.size(), 2);
}

class AnsweringExtension : public TestExtension
{
public:
    using TestExtension::TestExtension;
    // Answers only the display role of column 120, with whatever answer holds; every other request
    // gets an invalid value.
    QVariant extColumnData(int columnId, int role) override
    {
        return columnId == 120 && role == Qt::DisplayRole ? QVariant(answer) : QVariant();
    }
    QString answer;
};

void TestControllerData::extensionColumnsFromPrimaryOnly()
{
    ControllerData* port = tree->createControllerData("P1");
    MainData* main = tree->createMainData();
    // The same sequence runs first for a port item and then for the main item.
    for (DHDataItem* item : QList<DHDataItem*>{port, main}) {
        auto* secondary = new AnsweringExtension(descriptorOf(11, "Sec"));
        secondary->answer = "secondary";
        item->extensionAddSec(secondary);
        // With only a secondary extension attached, column 120 stays empty even though the
        // secondary would answer it.
        QVERIFY(!item->columnData(120, Qt::DisplayRole).isValid());
        auto* primary = new AnsweringExtension(descriptorOf(10, "Pri"));
        primary->answer = "primary";
        item->extensionSetPri(primary);
        QCOMPARE(item->columnData(120, Qt::DisplayRole), QVariant("primary"));
        // Neither extension answers column 121, so it stays empty.
        QVERIFY(!item->columnData(121, Qt::DisplayRole).isValid());
    }
}

void TestControllerData::iconChangeReports()
{
    ControllerData* port = tree->createControllerData("P1");
    QSignalSpy spy(port, &DHDataItem::sigDataChanged);
    port->onDHDataItemIconChanged();
    IdList reported;
    for (const QList<QVariant>& args : qAsConst(spy))
        reported << args.at(1).toInt();
    // One icon change reports columns 7, 8, 3, 17 and 18, in this order.
    QCOMPARE(reported, (IdList{7, 8, 3, 17, 18}));
}

QTEST_MAIN(TestControllerData)
#include "tst_controllerdata.moc"
