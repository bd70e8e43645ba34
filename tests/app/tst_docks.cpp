// The dock widgets of the main window: the quick-connect button following the connection state,
// the device selector's choice of the first row with an extension, and the application log
// viewer that follows new lines only while its scroll bar sits at the bottom.

#include "applicationlog.h"
#include "applog.h"
#include "button.h"
#include "devicedata.h"
#include "devicehandler.h"
#include "devicehandlerdata.h"
#include "deviceselector.h"
#include "deviceselectormodel.h"
#include "dhextension.h"
#include "mainwindow.h"
#include "quickconnect.h"
#include "startup.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Enough lines that the log view can scroll.
void writeLines(const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        _AppLog::GetInstance()->WriteLogLine(QStringLiteral("%1 %2").arg(prefix).arg(i));
}

bool documentEndsWith(const QString& text)
{
    return _AppLog::GetInstance()->getLogDocument()->toPlainText().endsWith(text);
}

// The least an extension needs to be one.
class BareExtension : public DHExtension
{
public:
    explicit BareExtension(DHDataItem* item)
        : DHExtension(nullptr, nullptr, nullptr, nullptr, nullptr, item, nullptr)
    {
    }
    DHExtensionId extGetExtensionId() override { return DHExtensionId(); }
    void extItemCurrent(tChains, DHDataItem*, DHDataItem::ExtCurrentFlags&) override {}
    void extMainLoop() override {}
};

DHDataItem* currentSelectorItem(DeviceSelector* selector)
{
    return selector->selectorModel()->itemSelectionModel->currentIndex().data(Qt::UserRole).value<DHDataItem*>();
}

} // namespace

class TestDocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void quickConnectFollowsState_data();
    void quickConnectFollowsState();

    void selectorPicksFirstRowWithExtension();

    void logFollowsOnlyAtBottom();
    void logShownFirstTimeAtNewestLine();
};

void TestDocks::initTestCase()
{
    setApplicationIdentity();
}

void TestDocks::quickConnectFollowsState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("opens");
    QTest::addColumn<int>("closes");

    // A click on the button and a direct call of the click handler, in each state.
    QTest::newRow("disconnected") << int(DeviceHandler::Disconnected) << true << "Connect" << 2 << 0;
    QTest::newRow("connecting") << int(DeviceHandler::Connecting) << false << "Connecting" << 0 << 0;
    QTest::newRow("connected") << int(DeviceHandler::Connected) << true << "Disconnect" << 0 << 2;
    QTest::newRow("disconnecting") << int(DeviceHandler::Disconnecting) << false << "Disconnecting" << 0 << 0;
}

void TestDocks::quickConnectFollowsState()
{
    QFETCH(int, state);
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    QFETCH(int, opens);
    QFETCH(int, closes);

    MainWindow window;
    auto* quick = window.findChild<QuickConnect*>();
    QVERIFY(quick);
    auto* button = quick->findChild<Button*>(QStringLiteral("connectButton"));
    QVERIFY(button);
    DeviceHandler* handler = window.deviceHandlerObject();
    QCOMPARE(button->text(), QStringLiteral("Connect"));
    QVERIFY(button->isEnabled());

    // The requests are only watched here; no port is opened.
    QVERIFY(disconnect(quick, &QuickConnect::sigOpenPorts, handler, &DeviceHandler::slotOpenPorts));
    QVERIFY(disconnect(quick, &QuickConnect::sigClosePorts, handler, &DeviceHandler::slotClosePorts));
    QSignalSpy open(quick, &QuickConnect::sigOpenPorts);
    QSignalSpy close(quick, &QuickConnect::sigClosePorts);

    emit handler->sigConnectStateChanged(DeviceHandler::eConnectState(state));
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->text(), text);

    button->click();
    quick->onConnectButtonClick();
    QCOMPARE(open.count(), opens);
    for (const QList<QVariant>& request : qAsConst(open))
        QVERIFY(request.at(0).toStringList().isEmpty()); // every port
    QCOMPARE(close.count(), closes);
}

void TestDocks::selectorPicksFirstRowWithExtension()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* selector = window.findChild<DeviceSelector*>();
    QVERIFY(selector);
    DeviceHandler* handler = window.deviceHandlerObject();
    DeviceHandlerData* tree = handler->deviceHandlerData();

    tree->createControllerData(QStringLiteral("P"));
    tree->createDeviceData(QStringLiteral("P"), 1, 0x71);
    DeviceData* second = tree->createDeviceData(QStringLiteral("P"), 2, 0x71);
    QVERIFY(second);

    // No row with an extension yet: the current row stays as it was.
    DHDataItem* before = currentSelectorItem(selector);
    emit handler->sigSelectFirstItem();
    QCOMPARE(currentSelectorItem(selector), before);

    // The device below the port is reached: the view opens port rows as devices appear.
    second->extensionSetPri(new BareExtension(second));
    emit handler->sigSelectFirstItem();
    QTRY_COMPARE(currentSelectorItem(selector), static_cast<DHDataItem*>(second));
}

void TestDocks::logFollowsOnlyAtBottom()
{
    ApplicationLog log;
    log.resize(300, 150);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QScrollBar* bar = log.textEdit()->verticalScrollBar();

    writeLines(QStringLiteral("first"), 60);
    QTRY_VERIFY(documentEndsWith(QStringLiteral("first 59")));
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());
    QVERIFY(log.autoScroll());

    // The user scrolls up: new lines leave the view where it is.
    bar->setValue(bar->minimum() + 1);
    QVERIFY(!log.autoScroll());
    const int oldMaximum = bar->maximum();
    writeLines(QStringLiteral("second"), 20);
    QTRY_VERIFY(documentEndsWith(QStringLiteral("second 19")));
    QTRY_VERIFY(bar->maximum() > oldMaximum);
    QCOMPARE(bar->value(), bar->minimum() + 1);
    QVERIFY(!log.autoScroll());

    // Back at the bottom: the next lines are followed, the newest included.
    bar->setValue(bar->maximum());
    QVERIFY(log.autoScroll());
    const int bottom = bar->maximum();
    writeLines(QStringLiteral("third"), 5);
    QTRY_VERIFY(documentEndsWith(QStringLiteral("third 4")));
    QTRY_VERIFY(bar->maximum() > bottom);
    QTRY_COMPARE(bar->value(), bar->maximum());
    QVERIFY(log.autoScroll());
}

void TestDocks::logShownFirstTimeAtNewestLine()
{
    ApplicationLog log;
    log.resize(300, 150);
    writeLines(QStringLiteral("hidden"), 60);
    QTRY_VERIFY(documentEndsWith(QStringLiteral("hidden 59")));

    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QScrollBar* bar = log.textEdit()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());
}

QTEST_MAIN(TestDocks)
#include "tst_docks.moc"
