#pragma once

// A refused entry in an address field of a view's Ethernet page (LaserEthernetPage), checked
// through the real field: it stays, marked, while the field has the focus, nothing is sent, and
// once the user's work in the field ends (focus to another field, Settings closed and opened
// again, the view hidden and shown as when its module is selected again, a register read while
// another window is active) the field shows the device's value.

#include "fieldmark.h"
#include "laserethernetpage.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "mainview.h"
#include "stackwidget.h"

#include <QApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace EthernetFieldChecks {

// What the device holds after its n-th read in the test: 10.0.0.n in each address register,
// 500 + n in the port register.
inline QString deviceText(const QString& field, int n)
{
    if (field == QLatin1String("systemPortEdit"))
        return QString::number(500 + n);
    return LaserEthernetPage::formatAddress(10, 0, 0, uchar(n));
}

// The rows: every address field of the page with a refused entry.
inline void addRows()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("system address, group 300") << "systemIpEdit" << "10.300.0.1";
    QTest::newRow("subnet, first group 300") << "subnetIpEdit" << "300.1.1.1";
    QTest::newRow("gateway, blank group") << "gatewayIpEdit" << "10..0.1";
    QTest::newRow("port -0.5") << "systemPortEdit" << "-0.5";
    QTest::newRow("port 70000") << "systemPortEdit" << "70000";
}

// The view's own slot for a read of the field's register, with the device's n-th value.
using DeviceRead = std::function<void(const QString& field, int n)>;

// Runs the cases of the current row on the view (a top-level widget holding the page); every
// signal of the page and every Ethernet signal of the view counts as something sent.
inline void refusedEntryGivesWay(MainView* view, const DeviceRead& read)
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    auto* page = view->findChild<LaserEthernetPage*>();
    QVERIFY(page);
    auto* edit = page->findChild<LineEdit*>(field);
    QVERIFY(edit);

    std::vector<std::unique_ptr<QSignalSpy>> sent;
    for (QObject* sender : {static_cast<QObject*>(view), static_cast<QObject*>(page)}) {
        const QMetaObject* meta = sender->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            const bool ethernet = sender == page || method.name().toLower().contains("ethernet");
            if (method.methodType() == QMetaMethod::Signal && ethernet)
                sent.push_back(std::make_unique<QSignalSpy>(sender, method));
        }
    }
    const auto sentCount = [&sent] {
        int count = 0;
        for (const auto& spy : sent)
            count += spy->count();
        return count;
    };
    const auto showsDevice = [edit, field](int n) {
        return edit->text() == deviceText(field, n) && !FieldMark::isMarked(edit);
    };

    // The Ethernet page in front, in the active window.
    view->show();
    QApplication::setActiveWindow(view);
    QVERIFY(QTest::qWaitForWindowActive(view));
    const int pageIndex = view->pageStack()->indexOf(page);
    QVERIFY(pageIndex > 0);
    view->setControlPage(pageIndex);
    QTRY_VERIFY(edit->isVisible());
    read(field, 1);
    QVERIFY(showsDevice(1));

    const auto typeRefused = [&] {
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // While the field has the focus the entry stays for the user to mend, marked.
        QCOMPARE(edit->text(), typed);
        QVERIFY(FieldMark::isMarked(edit));
        QVERIFY(!edit->toolTip().isEmpty());
    };

    // Focus to another field: the device's value, the newest read, which waited while the user
    // was at work in the field.
    typeRefused();
    if (QTest::currentTestFailed())
        return;
    read(field, 2);
    QCOMPARE(edit->text(), typed);
    QVERIFY(FieldMark::isMarked(edit));
    page->hostnameEdit()->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    QVERIFY2(showsDevice(2), qPrintable(edit->text()));

    // Settings closed and opened again.
    typeRefused();
    if (QTest::currentTestFailed())
        return;
    view->closeSettings();
    view->setControlPage(pageIndex);
    QVERIFY2(showsDevice(2), qPrintable(edit->text()));

    // The view hidden and shown again, as when another module is selected and then this one.
    typeRefused();
    if (QTest::currentTestFailed())
        return;
    view->hide();
    view->show();
    QVERIFY2(showsDevice(2), qPrintable(edit->text()));

    // A register read while the user is away in another window.
    QApplication::setActiveWindow(view);
    QVERIFY(QTest::qWaitForWindowActive(view));
    typeRefused();
    if (QTest::currentTestFailed())
        return;
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QTRY_VERIFY(!edit->hasFocus());
    read(field, 3);
    QVERIFY2(showsDevice(3), qPrintable(edit->text()));

    QCOMPARE(sentCount(), 0);
}

} // namespace EthernetFieldChecks
