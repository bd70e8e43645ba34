// A laser's network settings are written over a serial port only: over a network port the
// product's Ethernet fields are read-only, say why, and what the user types there reaches nothing,
// and the address-assignment chooser is disabled and drawn grey, its text and its arrow; over a
// serial port (a pseudo-terminal here) every field is editable and each edit is written.
// One row per product with an Ethernet page and transport, each product's built plug-in on its own
// simulated set, through the program's window and the real fields.
#include "dhextension.h"
#include "mainview.h"
#include "marvomainwindow.h"
#include "pluginfixture.h"
#include "stackwidget.h"
#include "viewdriver.h"

#include "combobox.h"
#include "pellixstyle.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtTest>

#include <memory>

namespace {

// One field: what the user types and what reaches the module's register for it.
struct Edit
{
    QString field;
    QString typed;
    int registerId;
    QByteArray written;
};

using Edits = QVector<Edit>;

// The five fields of the shared Ethernet page (the VU-50 names two of them its own way), each
// with a value that no simulated module holds.
Edits laserPageEdits(const QString& subnet = QStringLiteral("subnetIpEdit"),
                     const QString& gateway = QStringLiteral("gatewayIpEdit"))
{
    return {
        // Twenty characters and a closing zero.
        {QStringLiteral("hostnameEdit"), QStringLiteral("bench-laser"), 0xB6,
         QByteArray("bench-laser").leftJustified(21, '\0')},
        {QStringLiteral("systemIpEdit"), QStringLiteral("10.20.30.40"), 0xB0, hexBytes("0a141e28")},
        {QStringLiteral("systemPortEdit"), QStringLiteral("10020"), 0xB4, hexBytes("2427")},
        {subnet, QStringLiteral("255.255.0.0"), 0xB2, hexBytes("ffff0000")},
        {gateway, QStringLiteral("10.20.30.1"), 0xB1, hexBytes("0a141e01")},
    };
}

// The index of the view's settings page that holds the widget.
int pageIndexOf(MainView* view, QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        const int index = view->pageStack()->indexOf(w);
        if (index >= 0)
            return index;
    }
    return -1;
}

// Picks the other entry of the address-assignment chooser as a user does; the entry picked.
int pickOtherAssignment(QWidget* chooser)
{
    if (auto* combo = qobject_cast<QComboBox*>(chooser)) {
        const int index = 1 - combo->currentIndex();
        combo->setCurrentIndex(index);
        return index;
    }
    auto* labelChooser = qobject_cast<ComboBox*>(chooser);
    const int index = 1 - labelChooser->currentIndex();
    PluginFixture::pick(labelChooser, index);
    return index;
}

// The colour the chooser writes its text in, as the application's style sheet makes it, when it
// is enabled or disabled.
QColor textColour(const QWidget* chooser, QPalette::ColorGroup group)
{
    return chooser->palette().color(group, chooser->foregroundRole());
}

// How light the darkest pixel of the chooser's drop-down arrow is as the chooser is drawn now: in
// the arrow's place of a combo box, or in the room the label-style chooser keeps right of its
// text.
int arrowLightness(QWidget* chooser)
{
    QRect arrow(chooser->contentsRect().right() + 1, 0, chooser->width(), chooser->height());
    if (auto* combo = qobject_cast<QComboBox*>(chooser)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
    }
    const QImage image = chooser->grab(arrow.intersected(chooser->rect())).toImage();
    int darkest = 256; // nothing drawn there at all
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255)
                darkest = qMin(darkest, QColor(image.pixel(x, y)).lightness());
        }
    }
    return darkest;
}

} // namespace

Q_DECLARE_METATYPE(Edits)

class TestNetworkSettingsReadOnly : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void networkSettingsOnlyOverASerialPort_data();
    void networkSettingsOnlyOverASerialPort();

private:
    std::unique_ptr<PluginFixture> fixture;
};

void TestNetworkSettingsReadOnly::initTestCase()
{
    PluginFixture::isolateSettings();
    // The program's look, as its main window sets it.
    Pellix::loadApplicationFonts();
    qApp->setStyleSheet(Pellix::getApplicationStylesheet());
}

void TestNetworkSettingsReadOnly::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    PluginFixture::clearSettings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestNetworkSettingsReadOnly::networkSettingsOnlyOverASerialPort_data()
{
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("viewAddress"); // the extension whose view holds the Ethernet page
    QTest::addColumn<int>("moduleAddress"); // the module that holds the network registers
    QTest::addColumn<QString>("assignment"); // the address-assignment chooser; empty when none
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<bool>("serial");

    struct Product
    {
        const char* name;
        QStringList plugins;
        const char* config;
        int viewAddress;
        int moduleAddress;
        const char* assignment;
        Edits edits;
    };
    const QString gorvik = QStringLiteral(GORVIK_PLUGIN_FILE);
    const Product products[] = {
        {"Lisarn", {QStringLiteral(LISARN_PLUGIN_FILE), gorvik}, "lisarn.json", 15, 3, "ipAssignmentCombo",
         laserPageEdits()},
        {"Gorvik", {gorvik}, "gorvik.json", 1, 4, "ipAssignmentCombo", laserPageEdits()},
        {"G3", {QStringLiteral(TALVEXG3_PLUGIN_FILE)}, "talvexg3.json", 1, 5, "ipAssignmentCombo",
         laserPageEdits()},
        {"FS-10", {QStringLiteral(TALVEXFS10_PLUGIN_FILE)}, "talvexfs10.json", 1, 3, "ipAssignmentCombo",
         laserPageEdits()},
        {"RI-20 Alpha", {QStringLiteral(TALVEXFS20ALPHA_PLUGIN_FILE)}, "talvexfs20alpha.json", 1, 2,
         "ipAssignmentCombo", laserPageEdits()},
        {"VU-50", {QStringLiteral(TALVEXVU50_PLUGIN_FILE)}, "talvexvu50.json", 1, 2, "ipAssignmentCombo",
         laserPageEdits(QStringLiteral("subnetEdit"), QStringLiteral("gatewayEdit"))},
        {"Ulvane XP", {QStringLiteral(ULVANE_PLUGIN_FILE)}, "ulvane.json", 1, 1, "ipAssignmentCombo",
         laserPageEdits()},
        // Its own fields: the system's address and port, and the host it reports to.
        {"FEYRO", {QStringLiteral(FEYRO_PLUGIN_FILE)}, "feyro.json", 1, 1, "",
         {{QStringLiteral("systemIp"), QStringLiteral("10.20.30.40"), 0xB0, hexBytes("0a141e28")},
          {QStringLiteral("systemPort"), QStringLiteral("10020"), 0xB4, hexBytes("2427")},
          {QStringLiteral("computerIp"), QStringLiteral("10.20.30.50"), 0xB7, hexBytes("0a141e32")},
          {QStringLiteral("computerPort"), QStringLiteral("10030"), 0xB5, hexBytes("2e27")}}},
    };
    for (const Product& p : products) {
        for (const bool serial : {false, true}) {
            QTest::addRow("%s, %s", p.name, serial ? "pseudo-terminal" : "TCP")
                << p.plugins << QString::fromLatin1(p.config) << p.viewAddress << p.moduleAddress
                << QString::fromLatin1(p.assignment) << p.edits << serial;
        }
    }
}

void TestNetworkSettingsReadOnly::networkSettingsOnlyOverASerialPort()
{
    QFETCH(QStringList, plugins);
    QFETCH(QString, config);
    QFETCH(int, viewAddress);
    QFETCH(int, moduleAddress);
    QFETCH(QString, assignment);
    QFETCH(Edits, edits);
    QFETCH(bool, serial);
    const auto viewAt = quint8(viewAddress);
    const auto moduleAt = quint8(moduleAddress);

    fixture = std::make_unique<PluginFixture>(plugins);
    QString port = QStringLiteral("Laser");
    if (serial)
        QVERIFY(fixture->addSimulatedBusOnPty(config, &port));
    else
        QVERIFY(fixture->addSimulatedBus(port, config));
    QVERIFY(fixture->connectAll());
    QTRY_VERIFY(fixture->extension(port, viewAt) && fixture->extension(port, viewAt)->extIsReady()
                && fixture->view(port, viewAt) && fixture->view(port, viewAt)->isEnabled());
    MainView* view = fixture->view(port, viewAt);

    // The view of the laser in the program's window, its Ethernet page open.
    fixture->mainWindow()->show();
    fixture->selectItem(fixture->deviceItem(port, viewAt));
    QTRY_VERIFY(view->isVisible());
    QApplication::setActiveWindow(fixture->mainWindow());
    QVERIFY(QTest::qWaitForWindowActive(fixture->mainWindow()));
    auto* first = view->findChild<QLineEdit*>(edits.first().field);
    QVERIFY(first);
    view->setControlPage(pageIndexOf(view, first));
    QTRY_VERIFY(first->isVisible());

    const QString reason = QStringLiteral("Network settings can be changed over a serial connection only");
    QWidget* chooser = assignment.isEmpty() ? nullptr : view->findChild<QWidget*>(assignment);
    QVERIFY(assignment.isEmpty() || chooser);
    if (chooser) {
        QCOMPARE(chooser->isEnabled(), serial);
        QCOMPARE(chooser->toolTip() == reason, !serial);
        // Disabled, it is greyed: it does not look like a choice the user can make.
        const QColor enabledText = textColour(chooser, QPalette::Active);
        const QColor disabledText = textColour(chooser, QPalette::Disabled);
        QVERIFY2(disabledText.lightness() > enabledText.lightness(),
                 qPrintable(disabledText.name() + QLatin1String(" disabled, ") + enabledText.name() + " enabled"));
        // Its arrow too, drawn once enabled and once disabled, then left as the view set it.
        const bool enabled = chooser->isEnabled();
        chooser->setEnabled(true);
        const int enabledArrow = arrowLightness(chooser);
        chooser->setEnabled(false);
        const int disabledArrow = arrowLightness(chooser);
        chooser->setEnabled(enabled);
        QVERIFY2(enabledArrow < 256 && disabledArrow > enabledArrow,
                 qPrintable(QStringLiteral("arrow lightness %1 disabled, %2 enabled")
                                .arg(disabledArrow)
                                .arg(enabledArrow)));
    }
    fixture->clearFrames();
    for (const Edit& edit : edits) {
        auto* field = view->findChild<QLineEdit*>(edit.field);
        QVERIFY2(field, qPrintable(edit.field));
        // The module's own value is in the field before the user types.
        QTRY_VERIFY2(!field->text().isEmpty(), qPrintable(edit.field));
        QVERIFY2(field->isReadOnly() != serial, qPrintable(edit.field));
        QVERIFY2((field->toolTip() == reason) != serial, qPrintable(field->toolTip()));
        const QString before = field->text();
        typeAndConfirm(field, edit.typed);
        if (serial) {
            QTRY_COMPARE(fixture->writes(port, moduleAt, quint8(edit.registerId)), QList<QByteArray>{edit.written});
        } else {
            QCOMPARE(field->text(), before);
        }
    }
    if (chooser && serial) {
        const int picked = pickOtherAssignment(chooser);
        // 1 static, 2 DHCP.
        QTRY_COMPARE(fixture->writes(port, moduleAt, 0xB5), QList<QByteArray>{hexBytes(picked == 0 ? "01" : "02")});
    }
    if (!serial) {
        // The module's registers read again since the typing: nothing was written.
        QVERIFY(fixture->waitForFreshReads(port, moduleAt, quint8(edits.first().registerId)));
        for (const Edit& edit : edits)
            QVERIFY2(fixture->writes(port, moduleAt, quint8(edit.registerId)).isEmpty(), qPrintable(edit.field));
    }
}

QTEST_MAIN(TestNetworkSettingsReadOnly)
#include "tst_networksettingsreadonly.moc"
