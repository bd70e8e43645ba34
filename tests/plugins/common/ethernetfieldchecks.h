#pragma once

// The address fields of a view's Ethernet page (LaserEthernetPage), checked through the real
// fields. A refused entry stays, marked, while the field has the focus, nothing is sent, and once
// the user's work in the field ends (focus to another field, Settings closed and opened again,
// the view hidden and shown as when its module is selected again, a register read while another
// window is active) the field shows the device's value; leaving the field tells that the entry
// was not taken. A field the user is not at work in shows every read at once, focused or not.

#include "fieldmark.h"
#include "laserethernetpage.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "mainview.h"
#include "stackwidget.h"
#include "viewdriver.h"

#include <QApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>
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

// The rows: every address field of the page with every check of readsReachTheFocusedField.
inline void addFocusedFieldRows()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("check");
    for (const char* field : {"systemIpEdit", "subnetIpEdit", "gatewayIpEdit", "systemPortEdit"}) {
        for (const char* check : {"first read into the empty field", "changed read", "Return after a changed read",
                                  "taken entry read back", "change undone, read, Tab",
                                  "change undone, read, Return"})
            QTest::addRow("%s, %s", field, check) << QString::fromLatin1(field) << QString::fromLatin1(check);
    }
}

// The view's own slot for a read of the field's register, with the device's n-th value.
using DeviceRead = std::function<void(const QString& field, int n)>;

// Everything the page and the view send: every signal of the page and every Ethernet signal of
// the view.
class Sent
{
public:
    explicit Sent(MainView* view)
        : m_view(view)
    {
        auto* page = view->findChild<LaserEthernetPage*>();
        for (QObject* sender : {static_cast<QObject*>(view), static_cast<QObject*>(page)}) {
            const QMetaObject* meta = sender->metaObject();
            for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                const bool ethernet = sender == page || method.name().toLower().contains("ethernet");
                if (method.methodType() == QMetaMethod::Signal && ethernet)
                    m_spies.push_back({sender, std::make_unique<QSignalSpy>(sender, method)});
            }
        }
    }

    int count() const
    {
        int count = 0;
        for (const auto& spy : m_spies)
            count += spy.second->count();
        return count;
    }

    // The arguments, as numbers, of every signal the view sent.
    QList<QList<int>> fromView() const
    {
        QList<QList<int>> out;
        for (const auto& spy : m_spies) {
            if (spy.first != m_view)
                continue;
            for (const QList<QVariant>& call : *spy.second) {
                QList<int> numbers;
                for (const QVariant& v : call)
                    numbers << v.toInt();
                out << numbers;
            }
        }
        return out;
    }

    void clear()
    {
        for (const auto& spy : m_spies)
            spy.second->clear();
    }

private:
    MainView* m_view;
    std::vector<std::pair<QObject*, std::unique_ptr<QSignalSpy>>> m_spies;
};

// The view shown in the active window with its Ethernet page in front; the page's field, or null
// (with the test failed).
inline LineEdit* fieldInFront(MainView* view, const QString& field)
{
    auto* page = view->findChild<LaserEthernetPage*>();
    auto* edit = page ? page->findChild<LineEdit*>(field) : nullptr;
    if (!edit) {
        QTest::qFail("no such field on an Ethernet page", __FILE__, __LINE__);
        return nullptr;
    }
    view->show();
    QApplication::setActiveWindow(view);
    if (!QTest::qWaitForWindowActive(view)) {
        QTest::qFail("the view's window is not active", __FILE__, __LINE__);
        return nullptr;
    }
    const int pageIndex = view->pageStack()->indexOf(page);
    view->setControlPage(pageIndex);
    if (pageIndex <= 0 || !QTest::qWaitFor([edit] { return edit->isVisible(); })) {
        QTest::qFail("the Ethernet page is not in front", __FILE__, __LINE__);
        return nullptr;
    }
    return edit;
}

// Runs the cases of the current row on the view (a top-level widget holding the page).
inline void refusedEntryGivesWay(MainView* view, const DeviceRead& read)
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    LineEdit* edit = fieldInFront(view, field);
    if (!edit)
        return;
    auto* page = view->findChild<LaserEthernetPage*>();
    const int pageIndex = view->pageStack()->indexOf(page);
    const Sent sent(view);
    const auto showsDevice = [edit, field](int n) {
        return edit->text() == deviceText(field, n) && !FieldMark::isMarked(edit);
    };
    read(field, 1);
    QVERIFY(showsDevice(1));

    QString reason;
    const auto typeRefused = [&] {
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        typeAndConfirm(edit, typed);
        // While the field has the focus the entry stays for the user to mend, marked.
        QCOMPARE(edit->text(), typed);
        QVERIFY(FieldMark::isMarked(edit));
        reason = edit->toolTip();
        QVERIFY(!reason.isEmpty());
    };

    // Focus to another field: the device's value, the newest read, which waited while the user
    // was at work in the field, marked for a while as the entry not taken, with the reason.
    typeRefused();
    if (QTest::currentTestFailed())
        return;
    read(field, 2);
    QCOMPARE(edit->text(), typed);
    QVERIFY(FieldMark::isMarked(edit));
    page->hostnameEdit()->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), deviceText(field, 2));
    QVERIFY(FieldMark::isMarked(edit));
    QCOMPARE(edit->toolTip(), QStringLiteral("Not taken: ") + reason);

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

    // A register read while the user is away in another window waits: the field is still their
    // window's focus widget, the entry theirs to mend. Back in the window, leaving the field shows
    // the read, the entry told as not taken.
    QApplication::setActiveWindow(view);
    QVERIFY(QTest::qWaitForWindowActive(view));
    typeRefused();
    if (QTest::currentTestFailed())
        return;
    {
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QTRY_VERIFY(!edit->hasFocus());
        read(field, 3);
        QCOMPARE(edit->text(), typed);
        QVERIFY(FieldMark::isMarked(edit));
        QCOMPARE(edit->toolTip(), reason);
    }
    QApplication::setActiveWindow(view);
    QVERIFY(QTest::qWaitForWindowActive(view));
    QTRY_VERIFY(edit->hasFocus());
    page->hostnameEdit()->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), deviceText(field, 3));
    QCOMPARE(edit->toolTip(), QStringLiteral("Not taken: ") + reason);

    QCOMPARE(sent.count(), 0);
}

// What the user types for the device's n-th value, in another form than the device's:
// "10.0.0.n" for an address, the port with a leading zero.
inline QString typedForm(const QString& field, int n)
{
    if (field == QLatin1String("systemPortEdit"))
        return QStringLiteral("0") + QString::number(500 + n);
    return QStringLiteral("10.0.0.%1").arg(n);
}

// What the view sends for the device's n-th value: the four groups, or the port.
inline QList<int> sentForm(const QString& field, int n)
{
    if (field == QLatin1String("systemPortEdit"))
        return {500 + n};
    return {10, 0, 0, n};
}

// Runs the check of the current row (addFocusedFieldRows) on the view: the focused field that the
// user has not changed shows every read, the first into the empty field too, and Return in it
// sends the value read last; after an entry is taken, the device's form of it replaces the typed
// one while the field keeps the focus. A change the user undid is no entry: the read that came
// meanwhile waits, Tab sends nothing and shows it, Return sends it.
inline void readsReachTheFocusedField(MainView* view, const DeviceRead& read)
{
    QFETCH(QString, field);
    QFETCH(QString, check);
    LineEdit* edit = fieldInFront(view, field);
    if (!edit)
        return;
    const bool first = check == QLatin1String("first read into the empty field");
    if (!first)
        read(field, 1);
    Sent sent(view);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    if (first) {
        read(field, 1);
        QCOMPARE(edit->text(), deviceText(field, 1));
    } else if (check.startsWith(QLatin1String("change undone"))) {
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("1"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), deviceText(field, 1));
        read(field, 2);
        if (check.endsWith(QLatin1String("Return"))) {
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(sent.fromView(), QList<QList<int>>{sentForm(field, 2)});
            QCOMPARE(edit->text(), deviceText(field, 2));
            return;
        }
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_VERIFY(!edit->hasFocus());
        QCOMPARE(edit->text(), deviceText(field, 2));
    } else if (check == QLatin1String("taken entry read back")) {
        typeAndConfirm(edit, typedForm(field, 7));
        QCOMPARE(sent.fromView(), QList<QList<int>>{sentForm(field, 7)});
        read(field, 7);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), deviceText(field, 7));
        return;
    } else {
        // Another client or DHCP changes the value while the focus rests in the field.
        read(field, 2);
        if (check == QLatin1String("changed read")) {
            QCOMPARE(edit->text(), deviceText(field, 2));
        } else {
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(sent.fromView(), QList<QList<int>>{sentForm(field, 2)});
            return;
        }
    }
    QVERIFY(!FieldMark::isMarked(edit));
    QCOMPARE(sent.count(), 0);
}

} // namespace EthernetFieldChecks
