// The network-settings relays of the product views that have an Ethernet page: each slot is
// reached by its declared signature (callers invoke it by name and argument types) with its
// declared access and place among the view's slots, turns what it is given into the view's
// signal and never cuts a value that does not fit to its low bits; the page's fields reach the
// view's signal through these slots only, the address and host-name fields by textSaved(QString)
// and the port fields by numberSaved(double), and an entry that the field refuses reaches
// nothing. The watchdog time-out slot of the same views is checked beside them.
#include "feyrowendalview.h"
#include "gorvikviewbase.h"
#include "lineedit.h"
#include "lisarnview.h"
#include "ombralview.h"
#include "talvexfs10view.h"
#include "talvexfs20alphaview.h"
#include "talvexvu50view.h"
#include "ulvanexpview.h"
#include "viewdriver.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Builds a fresh view for a row's view name, owned by the caller. A name not listed here yields
// nullptr, which the tests' QVERIFY(v) turns into a failure rather than a crash.
std::unique_ptr<QWidget> makeView(const QString& name)
{
    if (name == QLatin1String("VU-50"))
        return std::make_unique<TalvexVU50View>();
    // The Feyro view is built with the argument 0 and the Gorvik and Lisarn views with the
    // arguments shown; every other view takes none.
    if (name == QLatin1String("Feyro"))
        return std::make_unique<FeyroWendalView>(0);
    if (name == QLatin1String("Ombral"))
        return std::make_unique<OmbralView>();
    if (name == QLatin1String("RI-20 Alpha"))
        return std::make_unique<TalvexFS20AlphaView>();
    if (name == QLatin1String("FS-10"))
        return std::make_unique<TalvexFS10View>();
    if (name == QLatin1String("Gorvik"))
        return std::make_unique<GorvikViewBase>(QStringLiteral("Vantor\nGORVIK"), QStringList());
    if (name == QLatin1String("Ulvane XP"))
        return std::make_unique<UlvaneXPView>();
    if (name == QLatin1String("Lisarn"))
        return std::make_unique<LisarnView>(QStringLiteral("test-device"), QStringLiteral("Extensions/test/"),
                                            nullptr, nullptr);
    // Reached only for a name matched by none of the branches above, such as a misspelt row.
    return nullptr;
}

// The access of the view's slot of that signature; -1 when it has none.
int slotAccess(const QObject* view, const QByteArray& slot)
{
    // indexOfSlot matches only the normalized signature, such as "newSystemPortValue(double)" with
    // no spaces. So every row writes its slot in that form.
    const int index = view->metaObject()->indexOfSlot(slot.constData());
    // The access enum is turned into int so that it compares with the rows' int column. A missing
    // slot gives -1, which matches no QMetaMethod access value, so the access check fails for it.
    return index < 0 ? -1 : int(view->metaObject()->method(index).access());
}

bool takesNumber(const QByteArray& slot)
{
    // Only a slot ending in "(double)" counts as numeric. Every other slot used with invokeByName
    // here takes a QString.
    return slot.endsWith("(double)");
}

// Calls the slot by its name with an argument of its declared type, as a caller by signature does.
bool invokeByName(QObject* view, const QByteArray& slot, const QString& argument)
{
    // The method name is everything before the opening parenthesis, so
    // "newSystemPortValue(double)" gives "newSystemPortValue". invokeMethod then finds the method
    // by that name and the type of the argument.
    const QByteArray name = slot.left(slot.indexOf('('));
    if (takesNumber(slot))
        return QMetaObject::invokeMethod(view, name.constData(), Q_ARG(double, argument.toDouble()));
    return QMetaObject::invokeMethod(view, name.constData(), Q_ARG(QString, argument));
}

} // namespace

// Each test method has a _data partner, and QtTest runs the test once per row that the partner
// adds. Every row builds its own view, so no state carries from one row to the next.
class TestEthernetSlots : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the view, the slot, its expected access, the signal it must raise, the page
    // field that feeds it, an accepted entry with the values sent for it, and an entry that must
    // reach nothing.
    void relays_data();
    void relays();
    void hostNames_data();
    void hostNames();
    void watchdogTimeouts_data();
    void watchdogTimeouts();
    void declaredOrder_data();
    void declaredOrder();
};

void TestEthernetSlots::relays_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("access");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QList<int>>("sent");
    // The misfit column has no counterpart in sent, because a refused entry must raise the signal
    // zero times.
    QTest::addColumn<QString>("misfit"); // neither the field nor the slot passes it on

    // The access is kept as int because QTest columns and the compare in relays work on plain
    // integers.
    const int priv = QMetaMethod::Private;
    const int pub = QMetaMethod::Public;
    // Signals are written in normalized form, because relays prefixes them with "2" and hands them
    // to QSignalSpy as a SIGNAL-style string. Address signals carry four uchar octets and port
    // signals one ushort.
    const QByteArray systemIp("ethernetSystemIpChanged(uchar,uchar,uchar,uchar)");
    const QByteArray systemPort("ethernetSystemPortChanged(ushort)");
    const QByteArray subnet("ethernetSubnetIpChanged(uchar,uchar,uchar,uchar)");
    const QByteArray gateway("ethernetGatewayIpChanged(uchar,uchar,uchar,uchar)");
    const QByteArray remoteIp("ethernetRemoteIpChanged(uchar,uchar,uchar,uchar)");
    const QByteArray remotePort("ethernetRemotePortChanged(ushort)");

    // The misfit's last octet 300 exceeds 255. Cut to its low byte it would become 44, so the row
    // shows that the value is dropped, not wrapped.
    QTest::newRow("VU-50 system address")
        << "VU-50" << QByteArray("newSystemIpValue(QString)") << priv << systemIp << "systemIpEdit"
        << "192.168.1.20" << QList<int>{192, 168, 1, 20} << "192.168.1.300";
    // "5000.9" sends 5000, so the fraction is dropped. 70000 exceeds 65535, and its low 16 bits
    // would be 4464.
    QTest::newRow("VU-50 system port") << "VU-50" << QByteArray("newSystemPortValue(double)") << priv << systemPort
                                       << "systemPortEdit" << "5000.9" << QList<int>{5000} << "70000";
    QTest::newRow("VU-50 subnet") << "VU-50" << QByteArray("newSubnetIpValue(QString)") << priv << subnet
                                  << "subnetEdit" << "255.255.255.0" << QList<int>{255, 255, 255, 0} << "256.0.0.0";
    // Leading zeros are read as decimal, so "010" gives 10, not 8. "10..0.1" has an empty octet
    // and is refused.
    QTest::newRow("VU-50 gateway") << "VU-50" << QByteArray("newGatewayIpValue(QString)") << priv << gateway
                                   << "gatewayEdit" << "010.000.000.001" << QList<int>{10, 0, 0, 1} << "10..0.1";

    // The Feyro slots are public while the VU-50 slots are private. relays checks that difference
    // through the access column.
    QTest::newRow("Feyro system address")
        << "Feyro" << QByteArray("newSystemIpValue(QString)") << pub << systemIp << "systemIp" << "192.168.1.10"
        << QList<int>{192, 168, 1, 10} << "300.168.1.10";
    // 65536 is one past the ushort range, and its low 16 bits would be 0.
    QTest::newRow("Feyro system port") << "Feyro" << QByteArray("newSystemPortValue(double)") << pub << systemPort
                                       << "systemPort" << "10026" << QList<int>{10026} << "65536";
    // The misfit has only three octets, so a short address is refused rather than padded.
    QTest::newRow("Feyro host address")
        << "Feyro" << QByteArray("newComputerIpValue(QString)") << pub << remoteIp << "computerIp" << "10.0.0.2"
        << QList<int>{10, 0, 0, 2} << "10.0.0";
    // 65535 is the largest accepted port, and -1 is refused rather than wrapped to 65535.
    QTest::newRow("Feyro host port") << "Feyro" << QByteArray("newComputerPortValue(double)") << pub << remotePort
                                     << "computerPort" << "65535" << QList<int>{65535} << "-1";

    QTest::newRow("Ombral system address")
        << "Ombral" << QByteArray("newSystemIpValue(QString)") << priv << systemIp << "systemIpField" << "10.0.0.5"
        << QList<int>{10, 0, 0, 5} << "10.0.0.256";
    QTest::newRow("Ombral system port") << "Ombral" << QByteArray("newSystemPortValue(double)") << priv
                                        << systemPort << "systemPortField" << "8080" << QList<int>{8080} << "70000";
    QTest::newRow("Ombral host address")
        << "Ombral" << QByteArray("newComputerIpValue(QString)") << priv << remoteIp << "hostIpField"
        << "192.168.1.20" << QList<int>{192, 168, 1, 20} << "192.168.1";
    // 0 is the smallest accepted port. "-0.5" is refused even though dropping its fraction would
    // give 0.
    QTest::newRow("Ombral host port") << "Ombral" << QByteArray("newComputerPortValue(double)") << priv
                                      << remotePort << "hostPortField" << "0" << QList<int>{0} << "-0.5";

    QTest::newRow("RI-20 Alpha system address")
        << "RI-20 Alpha" << QByteArray("newSystemIpValue(QString)") << pub << systemIp << "systemIpEdit"
        << "192.168.1.20" << QList<int>{192, 168, 1, 20} << "192.168.300.20";
    QTest::newRow("RI-20 Alpha system port") << "RI-20 Alpha" << QByteArray("newSystemPortValue(double)") << pub
                                             << systemPort << "systemPortEdit" << "502" << QList<int>{502}
                                             << "65536";
    // An address with three octets is refused for the subnet as well.
    QTest::newRow("RI-20 Alpha subnet") << "RI-20 Alpha" << QByteArray("newSubnetIpValue(QString)") << pub
                                        << subnet << "subnetIpEdit" << "255.255.0.0" << QList<int>{255, 255, 0, 0}
                                        << "255.255.0";
    QTest::newRow("RI-20 Alpha gateway") << "RI-20 Alpha" << QByteArray("newGatewayIpValue(QString)") << pub
                                         << gateway << "gatewayIpEdit" << "192.168.001.001"
                                         << QList<int>{192, 168, 1, 1} << "192.168.1.1.1";

    // An empty third octet makes the address refused.
    QTest::newRow("FS-10 system address")
        << "FS-10" << QByteArray("newSystemIpValue(QString)") << pub << systemIp << "systemIpEdit" << "10.0.0.1"
        << QList<int>{10, 0, 0, 1} << "192.168..20";
    // "8080.9" sends 8080, so the fraction is dropped here too.
    QTest::newRow("FS-10 system port") << "FS-10" << QByteArray("newSystemPortValue(double)") << pub << systemPort
                                       << "systemPortEdit" << "8080.9" << QList<int>{8080} << "65536";
    QTest::newRow("FS-10 subnet") << "FS-10" << QByteArray("newSubnetIpValue(QString)") << pub << subnet
                                  << "subnetIpEdit" << "192.168.1.20" << QList<int>{192, 168, 1, 20}
                                  << "255.255.256.0";
    // "..." has four empty octets and sends nothing.
    QTest::newRow("FS-10 gateway") << "FS-10" << QByteArray("newGatewayIpValue(QString)") << pub << gateway
                                   << "gatewayIpEdit" << "010.000.000.001" << QList<int>{10, 0, 0, 1} << "...";

    // 276 cut to a byte would give 20, the accepted row's own last octet. A wrapped value would
    // therefore pass unseen if only the values were compared, which is why the count must stay 0.
    QTest::newRow("Gorvik system address")
        << "Gorvik" << QByteArray("newSystemIpValue(QString)") << pub << systemIp << "systemIpEdit"
        << "192.168.1.20" << QList<int>{192, 168, 1, 20} << "192.168.1.276";
    // 131073 is 2 × 65536 + 1, so its low 16 bits would be 1.
    QTest::newRow("Gorvik system port") << "Gorvik" << QByteArray("newSystemPortValue(double)") << pub
                                        << systemPort << "systemPortEdit" << "10001" << QList<int>{10001}
                                        << "131073";
    // A three-octet subnet misfit, refused like the short addresses above.
    QTest::newRow("Gorvik subnet") << "Gorvik" << QByteArray("newSubnetIpValue(QString)") << pub << subnet
                                   << "subnetIpEdit" << "255.255.255.0" << QList<int>{255, 255, 255, 0}
                                   << "255.255.255";
    // 510 cut to a byte is 254, the accepted gateway's last octet.
    QTest::newRow("Gorvik gateway") << "Gorvik" << QByteArray("newGatewayIpValue(QString)") << pub << gateway
                                    << "gatewayIpEdit" << "10.0.0.254" << QList<int>{10, 0, 0, 254}
                                    << "10.0.0.510";

    // The misfit's last octet 300 exceeds 255 and is refused.
    QTest::newRow("Ulvane XP system address")
        << "Ulvane XP" << QByteArray("newSystemIpValue(QString)") << pub << systemIp << "systemIpEdit" << "10.0.0.1"
        << QList<int>{10, 0, 0, 1} << "10.0.0.300";
    // "80.9" sends 80, and the negative "-80" sends nothing.
    QTest::newRow("Ulvane XP system port") << "Ulvane XP" << QByteArray("newSystemPortValue(double)") << pub
                                           << systemPort << "systemPortEdit" << "80.9" << QList<int>{80}
                                           << "-80";
    // A trailing dot after four octets makes the subnet refused.
    QTest::newRow("Ulvane XP subnet") << "Ulvane XP" << QByteArray("newSubnetIpValue(QString)") << pub << subnet
                                      << "subnetIpEdit" << "255.0.0.0" << QList<int>{255, 0, 0, 0} << "255.0.0.0.";
    QTest::newRow("Ulvane XP gateway") << "Ulvane XP" << QByteArray("newGatewayIpValue(QString)") << pub
                                       << gateway << "gatewayIpEdit" << "172.016.000.001"
                                       << QList<int>{172, 16, 0, 1} << "172.16.0.1024";

    // The Lisarn view's signals carry the laser's name.
    QTest::newRow("Lisarn system address")
        << "Lisarn" << QByteArray("priLaserNewSystemIpValue(QString)") << priv
        << QByteArray("sigLaserEthernetSystemIpChanged(uchar,uchar,uchar,uchar)") << "systemIpEdit" << "10.0.0.1"
        << QList<int>{10, 0, 0, 1} << "10.0.0.999";
    // The Lisarn port slot is private and sends through its own sig-prefixed signal. 70000 is out
    // of range as for the VU-50 port.
    QTest::newRow("Lisarn system port")
        << "Lisarn" << QByteArray("priLaserNewSystemPortValue(double)") << priv
        << QByteArray("sigLaserEthernetSystemPortChanged(ushort)") << "systemPortEdit" << "502"
        << QList<int>{502} << "70000";
    // 256 in the first octet is refused.
    QTest::newRow("Lisarn subnet")
        << "Lisarn" << QByteArray("priLaserNewSubnetIpValue(QString)") << priv
        << QByteArray("sigLaserEthernetSubnetIpChanged(uchar,uchar,uchar,uchar)") << "subnetIpEdit"
        << "255.255.255.0" << QList<int>{255, 255, 255, 0} << "256.255.255.0";
    // A three-octet gateway misfit for the Lisarn view.
    QTest::newRow("Lisarn gateway")
        << "Lisarn" << QByteArray("priLaserNewGatewayIpValue(QString)") << priv
        << QByteArray("sigLaserEthernetGatewayIpChanged(uchar,uchar,uchar,uchar)") << "gatewayIpEdit"
        << "192.168.001.254" << QList<int>{192, 168, 1, 254} << "192.168.1";
}

// Walks three paths in order: a direct call by signature, typing into the field, and typing after
// the field's save signal is cut. The spy is cleared between steps, so each count measures one
// step only.
void TestEthernetSlots::relays()
{
    QFETCH(QString, view);
    QFETCH(QByteArray, slot);
    QFETCH(int, access);
    QFETCH(QByteArray, signal);
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(QList<int>, sent);
    QFETCH(QString, misfit);

    // Each row gets its own view, destroyed at the end of the row when v goes out of scope.
    const std::unique_ptr<QWidget> v = makeView(view);
    QVERIFY(v);
    // Checked before any call, because invokeMethod reaches private slots too and so cannot show
    // the access.
    QCOMPARE(slotAccess(v.get(), slot), access);
    // "2" is the prefix that the SIGNAL macro adds. Without it QSignalSpy would not recognise the
    // string as a signal, and isValid would be false.
    QSignalSpy spy(v.get(), QByteArray("2" + signal).constData());
    QVERIFY(spy.isValid());

    // Called by its signature.
    QVERIFY(invokeByName(v.get(), slot, entry));
    // Exactly one emission per accepted call, so a slot that emitted twice would fail here.
    QCOMPARE(spy.count(), 1);
    // The emitted arguments must equal the row's sent list. For "5000.9" that is {5000}.
    QCOMPARE(bytesOf(spy), sent);
    spy.clear();
    // invokeMethod must still succeed for the misfit, so that a count of 0 means the slot refused
    // the value, not that the call failed.
    QVERIFY(invokeByName(v.get(), slot, misfit));
    QCOMPARE(spy.count(), 0);

    // Typed into the page's field.
    auto* edit = part<LineEdit>(*v, field.toLatin1().constData());
    // The row's field column selects the edit. Typing the accepted entry must give the same single
    // emission and values as the direct call.
    typeAndConfirm(edit, entry);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(bytesOf(spy), sent);
    spy.clear();
    // The field must refuse the misfit as well, so that neither path lets it through.
    typeAndConfirm(edit, misfit);
    QCOMPARE(spy.count(), 0);

    // The field's saved entry is the one way to the signal: without the field's save signal
    // wired to the view, the entry goes nowhere.
    const QByteArray saved = takesNumber(slot) ? QByteArray(SIGNAL(numberSaved(double)))
                                               : QByteArray(SIGNAL(textSaved(QString)));
    // A null method disconnects every connection from the edit's save signal to the view. QVERIFY
    // insists that at least one existed, so a field wired through another signal fails here.
    QVERIFY(QObject::disconnect(edit, saved.constData(), v.get(), nullptr));
    // The same accepted entry that reached the signal a moment ago must now reach nothing. That
    // shows no other connection carries it.
    typeAndConfirm(edit, entry);
    QCOMPARE(spy.count(), 0);
}

void TestEthernetSlots::hostNames_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("access");
    QTest::addColumn<QByteArray>("signal");

    const int priv = QMetaMethod::Private;
    const int pub = QMetaMethod::Public;
    const QByteArray hostname("ethernetSystemHostnameChanged(QString)");
    // Only the VU-50 and Lisarn host-name slots are private, and the Lisarn view uses its own
    // sig-prefixed signal.
    QTest::newRow("VU-50") << "VU-50" << QByteArray("newHostnameValue(QString)") << priv << hostname;
    QTest::newRow("RI-20 Alpha") << "RI-20 Alpha" << QByteArray("newHostnameValue(QString)") << pub << hostname;
    QTest::newRow("FS-10") << "FS-10" << QByteArray("newHostnameValue(QString)") << pub << hostname;
    QTest::newRow("Gorvik") << "Gorvik" << QByteArray("newHostnameValue(QString)") << pub << hostname;
    QTest::newRow("Ulvane XP") << "Ulvane XP" << QByteArray("newHostnameValue(QString)") << pub << hostname;
    QTest::newRow("Lisarn") << "Lisarn" << QByteArray("priLaserNewHostnameValue(QString)") << priv
                            << QByteArray("sigLaserEthernetSystemHostnameChanged(QString)");
}

// The host name goes on as saved, by the slot's signature and from the page's host-name field
// only; the field refuses an empty name.
void TestEthernetSlots::hostNames()
{
    QFETCH(QString, view);
    QFETCH(QByteArray, slot);
    QFETCH(int, access);
    QFETCH(QByteArray, signal);

    const std::unique_ptr<QWidget> v = makeView(view);
    QVERIFY(v);
    QCOMPARE(slotAccess(v.get(), slot), access);
    QSignalSpy spy(v.get(), QByteArray("2" + signal).constData());
    QVERIFY(spy.isValid());

    // The spaces around " laser 1 " must arrive unchanged, so the slot passes the text on without
    // trimming it.
    QVERIFY(invokeByName(v.get(), slot, QStringLiteral(" laser 1 ")));
    QCOMPARE(spy.count(), 1);
    // takeFirst empties the spy, so the next count starts again from zero.
    QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral(" laser 1 "));

    auto* edit = part<LineEdit>(*v, "hostnameEdit");
    typeAndConfirm(edit, QStringLiteral("laser-2"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral("laser-2"));
    // An empty entry typed into the field sends nothing. The empty case is checked only through
    // the field.
    typeAndConfirm(edit, QString());
    QCOMPARE(spy.count(), 0);

    // The host-name field feeds the view only through textSaved(QString).
    QVERIFY(QObject::disconnect(edit, SIGNAL(textSaved(QString)), v.get(), nullptr));
    typeAndConfirm(edit, QStringLiteral("laser-3"));
    QCOMPARE(spy.count(), 0);
}

void TestEthernetSlots::watchdogTimeouts_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QByteArray>("signal");

    const QByteArray timeout("watchdogTimeoutChanged(int)");
    // Only FS-10, Gorvik and Lisarn are checked here, and the Lisarn view uses its own
    // sig-prefixed signal.
    QTest::newRow("FS-10") << "FS-10" << QByteArray("newWatchdogTimeoutValue(double)") << timeout;
    QTest::newRow("Gorvik") << "Gorvik" << QByteArray("newWatchdogTimeoutValue(double)") << timeout;
    QTest::newRow("Lisarn") << "Lisarn" << QByteArray("priLaserNewWatchdogTimeoutValue(double)")
                            << QByteArray("sigLaserWatchdogTimeoutChanged(int)");
}

// The watchdog time-out slot, called by its signature, sends whole seconds and drops a time-out
// that its one-byte register cannot hold.
void TestEthernetSlots::watchdogTimeouts()
{
    QFETCH(QString, view);
    QFETCH(QByteArray, slot);
    QFETCH(QByteArray, signal);

    const std::unique_ptr<QWidget> v = makeView(view);
    QVERIFY(v);
    QSignalSpy spy(v.get(), QByteArray("2" + signal).constData());
    QVERIFY(spy.isValid());
    // "12.9" sends 12, so the fraction is dropped rather than rounded up to 13.
    QVERIFY(invokeByName(v.get(), slot, QStringLiteral("12.9")));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(bytesOf(spy), QList<int>{12});
    spy.clear();
    // 255 is the largest value a byte holds, and 256 cut to a byte would be 0. The zero count
    // shows the value is dropped instead.
    QVERIFY(invokeByName(v.get(), slot, QStringLiteral("256")));
    QCOMPARE(spy.count(), 0);
}

void TestEthernetSlots::declaredOrder_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QList<QByteArray>>("slotsInOrder");

    // Each list names slots in the order the test expects them in the class, and the lists differ
    // from view to view. RI-20 Alpha places the address slots after safeModeShowResetPopup, and
    // Ulvane XP puts the port last.
    QTest::newRow("VU-50") << "VU-50"
                           << QList<QByteArray>{"newWatchdogTimeoutValue(double)", "newIPAssignmentType(int)",
                                                "newHostnameValue(QString)", "newSystemIpValue(QString)",
                                                "newSystemPortValue(double)", "newSubnetIpValue(QString)",
                                                "newGatewayIpValue(QString)", "safeModeShowResetPopup()"};
    QTest::newRow("Ombral") << "Ombral"
                            << QList<QByteArray>{"newOperationMode(int)", "newPowerSliderValue(double)",
                                                 "newCurrentSliderValue(double)", "newSystemIpValue(QString)",
                                                 "newComputerIpValue(QString)", "newSystemPortValue(double)",
                                                 "newComputerPortValue(double)", "showResetPopup()"};
    QTest::newRow("RI-20 Alpha") << "RI-20 Alpha"
                                 << QList<QByteArray>{"newWatchdogTimeoutValue(double)", "newIPAssignmentType(int)",
                                                      "newHostnameValue(QString)", "newSystemPortValue(double)",
                                                      "autoCalibrationButtonClicked(bool)",
                                                      "safeModeShowResetPopup()", "newSystemIpValue(QString)",
                                                      "newSubnetIpValue(QString)", "newGatewayIpValue(QString)"};
    QTest::newRow("FS-10") << "FS-10"
                           << QList<QByteArray>{"setEthernetSettingsReadOnly(bool)", "newWatchdogTimeoutValue(double)",
                                                "newIPAssignmentType(int)", "newHostnameValue(QString)",
                                                "newSystemIpValue(QString)", "newSystemPortValue(double)",
                                                "newSubnetIpValue(QString)", "newGatewayIpValue(QString)"};
    QTest::newRow("Gorvik") << "Gorvik"
                            << QList<QByteArray>{"refreshPowerlockVisibility()", "newIPAssignmentType(int)",
                                                 "newHostnameValue(QString)", "newSystemIpValue(QString)",
                                                 "newSystemPortValue(double)", "newSubnetIpValue(QString)",
                                                 "newGatewayIpValue(QString)", "showResetPopup()"};
    QTest::newRow("Ulvane XP") << "Ulvane XP"
                               << QList<QByteArray>{"newDigitalGateSelected(QAbstractButton*)",
                                                    "switchToCLIRequest(bool)", "newIPAssignmentType(int)",
                                                    "newHostnameValue(QString)", "newSystemIpValue(QString)",
                                                    "newSubnetIpValue(QString)", "newGatewayIpValue(QString)",
                                                    "newSystemPortValue(double)"};
    // The Lisarn list covers all its priLaser slots plus priWavelengthBandwidthPowerChanging, 14
    // in all.
    QTest::newRow("Lisarn") << "Lisarn"
                            << QList<QByteArray>{"priWavelengthBandwidthPowerChanging(double,double,double)",
                                                 "priLaserNewWatchdogTimeoutValue(double)",
                                                 "priLaserRefreshPowerlockVisibility()",
                                                 "priLaserNewOperationMode(int)", "priLaserNewPowerSliderValue(double)",
                                                 "priLaserNewRepRateSliderValue(double)",
                                                 "priLaserUpdateRepRateSlider(int)", "priLaserShowResetPopup()",
                                                 "priLaserNewIPAssignmentType(int)",
                                                 "priLaserNewHostnameValue(QString)",
                                                 "priLaserNewSystemIpValue(QString)",
                                                 "priLaserNewSystemPortValue(double)",
                                                 "priLaserNewSubnetIpValue(QString)",
                                                 "priLaserNewGatewayIpValue(QString)"};
}

// The slots stand in the class in the order the view's declaration gives them.
void TestEthernetSlots::declaredOrder()
{
    QFETCH(QString, view);
    QFETCH(QList<QByteArray>, slotsInOrder);
    const std::unique_ptr<QWidget> v = makeView(view);
    QVERIFY(v);
    // Starting at -1 also catches a missing slot. Its index -1 is not greater than -1, so QVERIFY2
    // fails and names that slot.
    int previous = -1;
    for (const QByteArray& slot : slotsInOrder) {
        // Meta-object indexes follow the order of declaration, with inherited slots at lower
        // indexes. An index that does not grow means a slot declared out of order.
        const int index = v->metaObject()->indexOfSlot(slot.constData());
        // Strictly greater, so a slot listed twice also fails.
        QVERIFY2(index > previous, slot.constData());
        previous = index;
    }
}

// The views are widgets, so QTEST_MAIN must create a QApplication, which it does when the widgets
// module is linked.
QTEST_MAIN(TestEthernetSlots)
#include "tst_ethernetslots.moc"
