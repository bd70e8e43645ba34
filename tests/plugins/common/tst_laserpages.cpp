// The shared laser settings pages: what their slots show (never echoed back as a signal) and what
// the user's picks and confirmed entries send. The Ethernet page is checked as a view holds it,
// wired to the view's slots, which turn its entries into the view's signals.
#include "button.h"
#include "combobox.h"
#include "comboboxng.h"
#include "laserclockpage.h"
#include "laserethernetpage.h"
#include "laserwatchdogpage.h"
#include "fieldmark.h"
#include "gorvikviewbase.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "talvexview.h"
#include "viewdriver.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Every signal of a page, to show that a slot stays silent.
std::vector<std::unique_ptr<QSignalSpy>> spyAll(QObject* object)
{
    // One spy per signal declared below QObject. Starting at QObject's method count skips
    // destroyed and objectNameChanged.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject* meta = object->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            spies.push_back(std::make_unique<QSignalSpy>(object, method));
    }
    return spies;
}

int totalEmits(const std::vector<std::unique_ptr<QSignalSpy>>& spies)
{
    // This sums emissions over all spies; 0 means no signal of the object fired.
    int count = 0;
    for (const auto& spy : spies)
        count += spy->count();
    return count;
}

// A view that holds the shared Ethernet page: the page's entries reach its signals through its
// slots only.
struct EthernetView
{
    // The view is declared before the page reference, so it is built first and the reference binds
    // to a page that already exists.
    GorvikViewBase view{QStringLiteral("Vantor\nGORVIK"), QStringList()};
    LaserEthernetPage& page = *view.ethernetPage();
};

} // namespace

class TestLaserPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ethernetShowsDeviceValuesSilently();
    void ethernetAddressEntry_data();
    void ethernetAddressEntry();
    void ethernetPortEntry_data();
    void ethernetPortEntry();
    void ethernetUserPicksAndHostname();
    void ethernetReadOnlyAndLock();
    void ethernetReadOnlyOutlastsReadsAndLockOut();
    void watchdogShowsDeviceValuesSilently_data();
    void watchdogShowsDeviceValuesSilently();
    void watchdogTimeoutEntry_data();
    void watchdogTimeoutEntry();
    void clockTexts_data();
    void clockTexts();
    void clockSetButton();
};

void TestLaserPages::initTestCase()
{
    // The enum is registered so QSignalSpy can store it as a signal argument and value<> can read
    // it back.
    qRegisterMetaType<GorvikViewBase::DHCPState>();
}

void TestLaserPages::ethernetShowsDeviceValuesSilently()
{
    EthernetView ethernet;
    LaserEthernetPage& page = ethernet.page;
    // The spies watch the view, not the page: the page's setters must not reach any of the view's
    // signals.
    const auto spies = spyAll(&ethernet.view);
    page.setSystemIp(10, 0, 0, 1);
    page.setSubnetIp(255, 255, 255, 0);
    page.setGatewayIp(192, 168, 1, 10);
    page.setSystemPort(8080);
    page.setHostname(QStringLiteral("laser-01"));
    page.setMacAddress(0xAB, 0x0C, 1, 2, 3, 0xFF);
    // Three switches ending on DHCP: none may emit, and the last one decides the read-only state
    // checked below.
    page.setIPAssignment(LaserEthernetPage::DHCPAddress);
    page.setIPAssignment(LaserEthernetPage::StaticAddress);
    page.setIPAssignment(LaserEthernetPage::DHCPAddress);
    QCOMPARE(totalEmits(spies), 0);

    QCOMPARE(page.systemIpEdit()->text(), QStringLiteral("010.000.000.001"));
    QCOMPARE(page.subnetIpEdit()->text(), QStringLiteral("255.255.255.000"));
    QCOMPARE(page.gatewayIpEdit()->text(), QStringLiteral("192.168.001.010"));
    QCOMPARE(page.systemPortEdit()->text(), QStringLiteral("8080"));
    QCOMPARE(page.hostnameEdit()->text(), QStringLiteral("laser-01"));
    // Each MAC byte is shown as two upper-case hex digits, joined by colons.
    QCOMPARE(page.macAddressLabel()->text(), QStringLiteral("AB:0C:01:02:03:FF"));
    // Plain text, so the label never treats the device's text as markup.
    QCOMPARE(page.macAddressLabel()->textFormat(), Qt::PlainText);
    // Worked example: 26, 43, 60, 77 and 94 are 0x1A, 0x2B, 0x3C, 0x4D and 0x5E, and 0 is padded
    // to "00".
    QCOMPARE(LaserEthernetPage::formatMacAddress(0, 26, 43, 60, 77, 94), QStringLiteral("00:1A:2B:3C:4D:5E"));

    // DHCP: the module picks the addresses; host name and port stay editable.
    QCOMPARE(page.ipAssignmentCombo()->currentIndex(), 1);
    QVERIFY(page.systemIpEdit()->isReadOnly());
    QVERIFY(page.subnetIpEdit()->isReadOnly());
    QVERIFY(page.gatewayIpEdit()->isReadOnly());
    QVERIFY(!page.hostnameEdit()->isReadOnly());
    QVERIFY(!page.systemPortEdit()->isReadOnly());
    page.setIPAssignment(LaserEthernetPage::StaticAddress);
    QVERIFY(!page.systemIpEdit()->isReadOnly());
    QVERIFY(!page.gatewayIpEdit()->isReadOnly());
}

void TestLaserPages::ethernetAddressEntry_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QList<int>>("bytes");
    // Each row gives the field by object name, the typed text, whether it is sent, and the four
    // bytes expected.
    QTest::newRow("system address") << "systemIpEdit" << "10.0.0.1" << true << QList<int>{10, 0, 0, 1};
    QTest::newRow("subnet, padded groups") << "subnetIpEdit" << "255.255.255.000" << true << QList<int>{255, 255, 255, 0};
    QTest::newRow("gateway") << "gatewayIpEdit" << "192.168.1.254" << true << QList<int>{192, 168, 1, 254};
    QTest::newRow("typed the usual way") << "systemIpEdit" << "10.0.0.5" << true << QList<int>{10, 0, 0, 5};
    QTest::newRow("emptied field refused") << "systemIpEdit" << "" << false << QList<int>();
    QTest::newRow("three groups refused") << "gatewayIpEdit" << "10.0.1" << false << QList<int>();
    QTest::newRow("blank group refused") << "systemIpEdit" << "10..0.1" << false << QList<int>();
    QTest::newRow("group 300") << "systemIpEdit" << "300.1.1.1" << false << QList<int>();
    QTest::newRow("group 256 in the subnet") << "subnetIpEdit" << "255.255.256.0" << false << QList<int>();
    QTest::newRow("group 999 in the gateway") << "gatewayIpEdit" << "1.2.3.999" << false << QList<int>();
}

void TestLaserPages::ethernetAddressEntry()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, sent);
    QFETCH(QList<int>, bytes);

    EthernetView ethernet;
    LaserEthernetPage& page = ethernet.page;
    // The device values come first, so a refused entry can be checked against the saved text they
    // leave.
    page.setSystemIp(10, 0, 0, 2);
    page.setSubnetIp(255, 0, 0, 0);
    page.setGatewayIp(10, 0, 0, 254);
    auto* edit = page.findChild<LineEdit*>(field);
    QVERIFY(edit);
    const QString deviceText = edit->text();

    // The expected signal is chosen by field name: the system, subnet or gateway address signal.
    const char* signal = field == QLatin1String("systemIpEdit")
                             ? SIGNAL(ethernetSystemIpChanged(uchar, uchar, uchar, uchar))
                         : field == QLatin1String("subnetIpEdit")
                             ? SIGNAL(ethernetSubnetIpChanged(uchar, uchar, uchar, uchar))
                             : SIGNAL(ethernetGatewayIpChanged(uchar, uchar, uchar, uchar));
    QSignalSpy spy(&ethernet.view, signal);
    // On acceptance exactly one signal across all of the view's signals may fire, so no other
    // setting goes out with the address.
    const auto spies = spyAll(&ethernet.view);
    typeAndConfirm(edit, typed);

    QCOMPARE(totalEmits(spies), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(spy.size(), 1);
        QList<int> got;
        // Each uchar argument is turned into an int so the list compares with the row's bytes.
        for (const QVariant& v : spy.at(0))
            got << int(v.value<uchar>());
        QCOMPARE(got, bytes);
    } else {
        // Nothing is written; the entry stays for the user to mend, marked with the reason.
        QCOMPARE(edit->text(), typed);
        // A refused entry leaves the saved text at the device's value.
        QCOMPARE(edit->savedText(), deviceText);
        QVERIFY(FieldMark::isMarked(edit));
        QCOMPARE(edit->toolTip(), QStringLiteral("Four numbers from 0 to 255, separated by dots"));
    }
}

void TestLaserPages::ethernetPortEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("sent"); // -1: nothing
    // Fractions are truncated: 8080.9 sends 8080. Anything outside 0 to 65535 is refused,
    // including -0.5, which would truncate to 0.
    QTest::newRow("plain") << "8081" << 8081;
    QTest::newRow("fraction truncated") << "8080.9" << 8080;
    QTest::newRow("emptied refused") << "" << -1;
    QTest::newRow("largest") << "65535" << 65535;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("70000 does not fit") << "70000" << -1;
    QTest::newRow("65536 does not fit") << "65536" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("negative fraction") << "-0.5" << -1;
}

void TestLaserPages::ethernetPortEntry()
{
    QFETCH(QString, typed);
    QFETCH(int, sent);
    EthernetView ethernet;
    LaserEthernetPage& page = ethernet.page;
    // 502 is the device value that a refused entry must leave as the saved text.
    page.setSystemPort(502);
    QSignalSpy spy(&ethernet.view, &GorvikViewBase::ethernetSystemPortChanged);
    typeAndConfirm(page.systemPortEdit(), typed);
    if (sent < 0) {
        QVERIFY(spy.isEmpty());
        QCOMPARE(page.systemPortEdit()->savedText(), QStringLiteral("502"));
        QVERIFY(FieldMark::isMarked(page.systemPortEdit()));
        QCOMPARE(page.systemPortEdit()->toolTip(), QStringLiteral("Allowed range: 0 to 65535"));
    } else {
        QCOMPARE(spy.size(), 1);
        QCOMPARE(int(spy.at(0).at(0).value<ushort>()), sent);
    }
}

void TestLaserPages::ethernetUserPicksAndHostname()
{
    EthernetView ethernet;
    LaserEthernetPage& page = ethernet.page;
    QSignalSpy assignment(&ethernet.view, &GorvikViewBase::ethernetSystemIPAssignmentChanged);
    QSignalSpy hostname(&ethernet.view, &GorvikViewBase::ethernetSystemHostnameChanged);
    // Setting the index in code emits, unlike setIPAssignment: index 1 sends DHCP and index 0
    // sends Static.
    page.ipAssignmentCombo()->setCurrentIndex(1);
    page.ipAssignmentCombo()->setCurrentIndex(0);
    QCOMPARE(assignment.size(), 2);
    QCOMPARE(assignment.at(0).at(0).value<GorvikViewBase::DHCPState>(), GorvikViewBase::DHCP);
    QCOMPARE(assignment.at(1).at(0).value<GorvikViewBase::DHCPState>(), GorvikViewBase::Static);

    // A host name set from the device sends nothing; only the typed one is counted.
    page.setHostname(QStringLiteral("old"));
    typeAndConfirm(page.hostnameEdit(), QStringLiteral("lab-laser"));
    QCOMPARE(hostname.size(), 1);
    QCOMPARE(hostname.at(0).at(0).toString(), QStringLiteral("lab-laser"));

    // An empty host name is refused with its reason.
    typeAndConfirm(page.hostnameEdit(), QString());
    QCOMPARE(hostname.size(), 1);
    QVERIFY(FieldMark::isMarked(page.hostnameEdit()));
    QCOMPARE(page.hostnameEdit()->toolTip(), QStringLiteral("The host name cannot be empty"));
    // The saved text stays at the last accepted entry, not the device's earlier "old".
    QCOMPARE(page.hostnameEdit()->savedText(), QStringLiteral("lab-laser"));
}

void TestLaserPages::ethernetReadOnlyAndLock()
{
    // The page on its own, with no view around it, for the read-only and enabled states.
    LaserEthernetPage page;
    page.setIPAssignment(LaserEthernetPage::DHCPAddress);
    // Read-only covers all five fields, including the host name and port that DHCP leaves
    // editable, and it disables the chooser.
    page.setSettingsReadOnly(true);
    QVERIFY(!page.ipAssignmentCombo()->isEnabled());
    const QList<QLineEdit*> fields = {page.hostnameEdit(), page.systemIpEdit(), page.systemPortEdit(),
                                      page.subnetIpEdit(), page.gatewayIpEdit()};
    for (QLineEdit* field : fields)
        QVERIFY2(field->isReadOnly(), qPrintable(field->objectName()));
    // Writable again, whatever the assignment; the next DHCP report locks the addresses again.
    page.setSettingsReadOnly(false);
    QVERIFY(page.ipAssignmentCombo()->isEnabled());
    // Read-only is lifted for the address fields too, even though the assignment is still DHCP.
    QVERIFY(!page.systemIpEdit()->isReadOnly());
    page.setIPAssignment(LaserEthernetPage::DHCPAddress);
    QVERIFY(page.systemIpEdit()->isReadOnly());
    QVERIFY(!page.hostnameEdit()->isReadOnly());

    // Disabling is separate from read-only: the chooser and the fields are disabled as a whole.
    page.setControlsEnabled(false);
    QVERIFY(!page.ipAssignmentCombo()->isEnabled());
    QVERIFY(!page.systemPortEdit()->isEnabled());
    QVERIFY(!page.gatewayIpEdit()->isEnabled());
    page.setControlsEnabled(true);
    QVERIFY(page.hostnameEdit()->isEnabled());
}

void TestLaserPages::ethernetReadOnlyOutlastsReadsAndLockOut()
{
    LaserEthernetPage page;
    // This tool tip is how every locked control states why it cannot be changed.
    const QString reason = QStringLiteral("Network settings can be changed over a serial connection only");
    const QList<QLineEdit*> fields = {page.hostnameEdit(), page.systemIpEdit(), page.systemPortEdit(),
                                      page.subnetIpEdit(), page.gatewayIpEdit()};
    page.setSettingsReadOnly(true);
    // A read of a static assignment does not open the address fields, nor does the end of a
    // procedure's lock-out enable the chooser: every one still says why it is read-only.
    page.setIPAssignment(LaserEthernetPage::StaticAddress);
    page.setControlsEnabled(false);
    page.setControlsEnabled(true);
    // Re-enabling controls does not override read-only, so the chooser stays disabled.
    QVERIFY(!page.ipAssignmentCombo()->isEnabled());
    QCOMPARE(page.ipAssignmentCombo()->toolTip(), reason);
    for (QLineEdit* field : fields) {
        QVERIFY2(field->isReadOnly(), qPrintable(field->objectName()));
        QCOMPARE(field->toolTip(), reason);
    }

    // Writable again: the reason goes; a field's own tool tip (a refused entry's) stays.
    page.setSettingsReadOnly(false);
    // A refused gateway entry puts its own tool tip on that field.
    typeAndConfirm(page.gatewayIpEdit(), QStringLiteral("10.0.0.300"));
    const QString refusal = page.gatewayIpEdit()->toolTip();
    QVERIFY(FieldMark::isMarked(page.gatewayIpEdit()));
    // Lifting read-only a second time must keep the refusal tool tip while clearing any reason
    // from the other controls.
    page.setSettingsReadOnly(false);
    QVERIFY(page.ipAssignmentCombo()->isEnabled());
    QVERIFY(page.ipAssignmentCombo()->toolTip().isEmpty());
    for (QLineEdit* field : fields) {
        QVERIFY2(!field->isReadOnly(), qPrintable(field->objectName()));
        QCOMPARE(field->toolTip(), field == page.gatewayIpEdit() ? refusal : QString());
    }
}

void TestLaserPages::watchdogShowsDeviceValuesSilently_data()
{
    QTest::addColumn<bool>("mainLaser");
    // One row for each page look; the main-laser look uses a different chooser class.
    QTest::newRow("indented page, ComboBoxNG") << false;
    QTest::newRow("main-laser page, Pellix chooser") << true;
}

void TestLaserPages::watchdogShowsDeviceValuesSilently()
{
    QFETCH(bool, mainLaser);
    using Variant = LaserWatchdogPage::Variant;
    LaserWatchdogPage page(mainLaser ? Variant::MainLaser : Variant::Indented);
    // Each look has its own chooser class, found by the name its views' tests use.
    ComboBoxNG* combo = page.watchdogCombo();
    ComboBox* chooser = page.watchdogChooser();
    // Exactly one of the two choosers exists for each look.
    QCOMPARE(combo == nullptr, mainLaser);
    QCOMPARE(chooser == nullptr, !mainLaser);
    // The object names differ by look, for the chooser and for the timeout field alike.
    const QString chooserName = mainLaser ? QStringLiteral("watchdogChooser") : QStringLiteral("watchdogCombo");
    QWidget* named = page.findChild<QWidget*>(chooserName);
    QVERIFY(named && (named == combo || named == chooser));
    QCOMPARE(page.timeoutEdit()->objectName(),
             mainLaser ? QStringLiteral("watchdogTimeout") : QStringLiteral("watchdogTimeoutEdit"));
    // This reads the index from whichever chooser the page has.
    const auto shown = [&] { return combo ? combo->currentIndex() : chooser->currentIndex(); };
    // What a user's pick in the list does.
    const auto userPicks = [&](int index) {
        if (combo)
            combo->setCurrentIndex(index);
        else
            chooser->checkCurrentIndex(index);
    };

    QSignalSpy picks(&page, &LaserWatchdogPage::watchdogChanged);
    QSignalSpy timeouts(&page, &LaserWatchdogPage::watchdogTimeoutChanged);
    // A laser reporting its watchdog on with 10 s.
    page.setWatchdog(1);
    page.setWatchdogTimeout(10);
    page.setWatchdog(0);
    page.setWatchdog(1);
    QCOMPARE(shown(), 1);
    QCOMPARE(page.timeoutEdit()->text(), QStringLiteral("10"));
    QVERIFY(picks.isEmpty());
    QVERIFY(timeouts.isEmpty());

    // Only the user's picks go out.
    userPicks(0);
    userPicks(1);
    // Both picks are sent, including the return to index 1.
    QCOMPARE(picks.size(), 2);
    QCOMPARE(picks.at(0).at(0).toInt(), 0);
    QCOMPARE(picks.at(1).at(0).toInt(), 1);
}

void TestLaserPages::watchdogTimeoutEntry_data()
{
    QTest::addColumn<bool>("mainLaserView"); // the field of the main-laser views' own page
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("sent"); // -1: nothing
    QTest::addColumn<QString>("shown");
    // Every row runs twice: once on the page and once on the field in TalvexView.
    for (const bool view : {false, true}) {
        const char* where = view ? "main-laser view: " : "page: ";
        // The row name carries its prefix, so the two passes of a row stay apart.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(where + QString::fromLatin1(name))) << view;
        };
        // Decimals are taken as whole seconds, and the field shows what was sent.
        row("fraction truncated") << "12.9" << 12 << "12";
        // Beyond the register's byte: refused, marked with the range, nothing sent (-1).
        row("small negative") << "-0.5" << -1 << "-0.5";
        row("300 refused") << "300" << -1 << "300";
        row("256 refused") << "256" << -1 << "256";
        row("-2 refused, the watchdog stays on") << "-2" << -1 << "-2";
        row("-5 refused") << "-5" << -1 << "-5";
        row("largest") << "255" << 255 << "255";
        row("zero") << "0" << 0 << "0";
    }
}

void TestLaserPages::watchdogTimeoutEntry()
{
    QFETCH(bool, mainLaserView);
    QFETCH(QString, typed);
    QFETCH(int, sent);
    QFETCH(QString, shown);
    LaserWatchdogPage page;
    // Both a page and a view are built for every row; the row uses only one of them.
    TalvexView view;
    QWidget* shownWidget = mainLaserView ? static_cast<QWidget*>(&view) : &page;
    LineEditNumber* field = mainLaserView ? view.watchdogTimeoutField() : page.timeoutEdit();
    const auto showDeviceValue = [&] { mainLaserView ? view.setWatchdogTimeout(10) : page.setWatchdogTimeout(10); };
    // The widget is shown and made active so the field can hold focus. The refused path relies on
    // that when it drops focus.
    shownWidget->show();
    QApplication::setActiveWindow(shownWidget);
    QVERIFY(QTest::qWaitForWindowActive(shownWidget));
    showDeviceValue();
    QSignalSpy timeouts(&page, &LaserWatchdogPage::watchdogTimeoutChanged);
    // Both spies are attached; sentSpy picks the one for the widget under test.
    QSignalSpy viewTimeouts(&view, &TalvexBaseView::watchdogTimeoutChanged);
    typeAndConfirm(field, typed);
    QCOMPARE(field->text(), shown);
    QSignalSpy& sentSpy = mainLaserView ? viewTimeouts : timeouts;
    if (sent < 0) {
        QCOMPARE(sentSpy.size(), 0);
        QVERIFY(FieldMark::isMarked(field));
        QCOMPARE(field->toolTip(), QStringLiteral("Allowed range: 0 to 255 s"));
        // On the view the field may sit on a page that is not shown.
        if (!field->isVisible()) {
            // A field on a page not shown is no one's to mend: the device's value takes the mark
            // away at once.
            showDeviceValue();
            QCOMPARE(field->text(), QStringLiteral("10"));
            QVERIFY(!FieldMark::isMarked(field));
            return;
        }
        // The device's value waits while the user is in the field to mend the entry; leaving the
        // field shows it, telling the entry as not taken, and the next value takes the mark away.
        showDeviceValue();
        QCOMPARE(field->text(), shown);
        QVERIFY(FieldMark::isMarked(field));
        // Leaving the field is what lets the waiting device value of 10 replace the refused entry.
        field->clearFocus();
        QCOMPARE(field->text(), QStringLiteral("10"));
        QCOMPARE(field->toolTip(), QStringLiteral("Not taken: Allowed range: 0 to 255 s"));
        QCOMPARE(sentSpy.size(), 0);
        // A fresh device value of 11 removes the "Not taken" mark.
        mainLaserView ? view.setWatchdogTimeout(11) : page.setWatchdogTimeout(11);
        QVERIFY(!FieldMark::isMarked(field));
        return;
    }
    QCOMPARE(sentSpy.size(), 1);
    QCOMPARE(sentSpy.at(0).at(0).toInt(), sent);
    QVERIFY(!FieldMark::isMarked(field));
}

void TestLaserPages::clockTexts_data()
{
    QTest::addColumn<QList<int>>("date");
    QTest::addColumn<QList<int>>("time");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("timeText");
    // The year byte is taken as 2000 plus its value: 24 shows as 2024 and 99 as 2099. A date and
    // time of all zeros is shown as given, not checked.
    QTest::newRow("padded") << QList<int>{5, 3, 24} << QList<int>{9, 5, 0} << "05/03/2024" << "09:05:00";
    QTest::newRow("last day") << QList<int>{31, 12, 99} << QList<int>{23, 59, 7} << "31/12/2099" << "23:59:07";
    QTest::newRow("not validated") << QList<int>{0, 0, 0} << QList<int>{0, 0, 0} << "00/00/2000" << "00:00:00";
}

void TestLaserPages::clockTexts()
{
    QFETCH(QList<int>, date);
    QFETCH(QList<int>, time);
    QFETCH(QString, dateText);
    QFETCH(QString, timeText);
    LaserClockPage page;
    // The list values are narrowed to uchar, as the setters take them.
    page.setDate(uchar(date[0]), uchar(date[1]), uchar(date[2]));
    page.setTime(uchar(time[0]), uchar(time[1]), uchar(time[2]));
    QCOMPARE(page.dateEdit()->text(), dateText);
    QCOMPARE(page.timeEdit()->text(), timeText);
    // Both fields are read-only: the clock changes only through the set button.
    QVERIFY(page.dateEdit()->isReadOnly());
    QVERIFY(page.timeEdit()->isReadOnly());
}

void TestLaserPages::clockSetButton()
{
    LaserClockPage page;
    page.setDate(5, 3, 24);
    QSignalSpy clicks(&page, &LaserClockPage::clockButtonClicked);
    // One click sends one clockButtonClicked.
    QTest::mouseClick(page.setClockButton(), Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
    // The shown date changes only with the laser's next report.
    QCOMPARE(page.dateEdit()->text(), QStringLiteral("05/03/2024"));
}

QTEST_MAIN(TestLaserPages)
#include "tst_laserpages.moc"
