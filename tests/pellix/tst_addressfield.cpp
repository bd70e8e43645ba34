#include "addressfield.h"
#include "fieldmark.h"
#include "lineedit.h"
#include "lineeditnumber.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

Q_DECLARE_METATYPE(AddressField::Kind)

class tst_AddressField : public QObject
{
    Q_OBJECT

private slots:
    void typedEntries_data();
    void typedEntries();
    void portFieldOnANumberField_data();
    void portFieldOnANumberField();
    void addressBytes_data();
    void addressBytes();
    void portNumbers_data();
    void portNumbers();
    void refusedEntryGivesWay_data();
    void refusedEntryGivesWay();
    void refusedEntryLeftIsTold_data();
    void refusedEntryLeftIsTold();
    void programTextWhileRefused();
    void entryStart_data();
    void entryStart();
};

namespace {

// A window holding an address field and a second field to move the focus to, shown and active.
struct FieldWindow {
    QWidget window;
    LineEdit* field = nullptr;
    LineEdit* other = new LineEdit(&window);

    explicit FieldWindow(AddressField::Kind kind)
    {
        field = kind == AddressField::Port ? new LineEditNumber(&window) : new LineEdit(&window);
        field->move(0, 40);
        field->enableTimeout(true);
        AddressField::apply(field, kind);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    bool type(const QString& typed)
    {
        field->setFocus();
        if (!QTest::qWaitFor([this] { return field->hasFocus(); }))
            return false;
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, typed);
        return field->text() == typed;
    }

    bool typeRefused(const QString& typed)
    {
        if (!type(typed))
            return false;
        QTest::keyClick(field, Qt::Key_Return);
        return field->text() == typed && FieldMark::isMarked(field) && field->hasFocus();
    }
};

} // namespace

void tst_AddressField::typedEntries_data()
{
    QTest::addColumn<AddressField::Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason"); // empty: taken

    const QString address = QStringLiteral("Four numbers from 0 to 255, separated by dots");
    const QString port = QStringLiteral("Allowed range: 0 to 65535");
    const QString host = QStringLiteral("The host name cannot be empty");
    QTest::newRow("address typed the usual way") << AddressField::Ipv4 << "10.0.0.5" << QString();
    QTest::newRow("address padded") << AddressField::Ipv4 << "010.000.000.001" << QString();
    QTest::newRow("address largest") << AddressField::Ipv4 << "255.255.255.255" << QString();
    QTest::newRow("address group 300") << AddressField::Ipv4 << "300.1.1.1" << address;
    QTest::newRow("address group 256") << AddressField::Ipv4 << "1.2.256.4" << address;
    QTest::newRow("address three groups") << AddressField::Ipv4 << "10.0.0" << address;
    QTest::newRow("address five groups") << AddressField::Ipv4 << "10.0.0.5.6" << address;
    QTest::newRow("address blank group") << AddressField::Ipv4 << "10..0.5" << address;
    QTest::newRow("address trailing dot") << AddressField::Ipv4 << "10.0.0.5." << address;
    QTest::newRow("address letters") << AddressField::Ipv4 << "10.0.a.5" << address;
    QTest::newRow("address negative") << AddressField::Ipv4 << "-1.0.0.5" << address;
    QTest::newRow("address empty") << AddressField::Ipv4 << "" << address;
    QTest::newRow("port") << AddressField::Port << "8080" << QString();
    QTest::newRow("port zero") << AddressField::Port << "0" << QString();
    QTest::newRow("port largest") << AddressField::Port << "65535" << QString();
    QTest::newRow("port 65536") << AddressField::Port << "65536" << port;
    QTest::newRow("port fraction") << AddressField::Port << "80.5" << QString();
    QTest::newRow("port 65535 and a fraction") << AddressField::Port << "65535.9" << QString();
    QTest::newRow("port letters") << AddressField::Port << "80a" << port;
    QTest::newRow("port negative") << AddressField::Port << "-1" << port;
    QTest::newRow("port negative fraction") << AddressField::Port << "-0.5" << port;
    QTest::newRow("port minus zero") << AddressField::Port << "-0" << port;
    QTest::newRow("port with a plus sign") << AddressField::Port << "+80" << port;
    QTest::newRow("port exponent") << AddressField::Port << "1e3" << port;
    QTest::newRow("port two points") << AddressField::Port << "80.1.2" << port;
    QTest::newRow("port empty") << AddressField::Port << "" << port;
    QTest::newRow("host name") << AddressField::HostName << "lab-laser" << QString();
    QTest::newRow("host name empty") << AddressField::HostName << "" << host;
    QTest::newRow("host name blanks") << AddressField::HostName << "   " << host;
}

// Typed into the real field and committed with Return: what fits is saved as typed; what does
// not is not saved, stays for the user to mend and is marked with its reason.
void tst_AddressField::typedEntries()
{
    QFETCH(AddressField::Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, reason);

    LineEdit field;
    field.enableTimeout(true);
    field.setInputMask(QStringLiteral("000.000.000.000;_")); // apply() drops any input mask
    AddressField::apply(&field, kind);
    field.setText(QStringLiteral("device"));
    QSignalSpy saved(&field, &LineEdit::textSaved);

    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, typed);
    QCOMPARE(field.text(), typed);
    QTest::keyClick(&field, Qt::Key_Return);

    if (reason.isEmpty()) {
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().at(0).toString(), typed);
        QCOMPARE(field.savedText(), typed);
        QVERIFY(!FieldMark::isMarked(&field));
    } else {
        QCOMPARE(saved.count(), 0);
        QCOMPARE(field.text(), typed);
        QCOMPARE(field.savedText(), QStringLiteral("device"));
        QVERIFY(FieldMark::isMarked(&field));
        QCOMPARE(field.toolTip(), reason);
        // The user's next edit takes the mark away.
        QTest::keyClicks(&field, QStringLiteral("1"));
        QVERIFY(!FieldMark::isMarked(&field));
    }
}

void tst_AddressField::portFieldOnANumberField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("8081") << "8081" << true;
    QTest::newRow("70000") << "70000" << false;
    QTest::newRow("fraction") << "8080.9" << true;
    QTest::newRow("65536") << "65536" << false;
}

// A port field that is a number field reports a number only for a port that fits.
void tst_AddressField::portFieldOnANumberField()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);

    LineEditNumber field;
    AddressField::apply(&field, AddressField::Port);
    field.setNumber(502, 0);
    QSignalSpy saved(&field, &LineEditNumber::numberSaved);
    field.selectAll();
    QTest::keyClicks(&field, typed);
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(saved.count(), taken ? 1 : 0);
    if (taken)
        QCOMPARE(saved.first().at(0).toDouble(), typed.toDouble());
    QCOMPARE(FieldMark::isMarked(&field), !taken);
}

void tst_AddressField::addressBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QList<int>>("bytes");
    QTest::newRow("decimal, not octal") << "010.000.000.001" << true << QList<int>{10, 0, 0, 1};
    QTest::newRow("blanks around numbers") << " 192.168 .1. 10 " << true << QList<int>{192, 168, 1, 10};
    QTest::newRow("300 is no byte") << "300.1.1.1" << false << QList<int>();
    QTest::newRow("four digits") << "0001.1.1.1" << false << QList<int>();
    QTest::newRow("255 is the largest") << "255.255.255.255" << true << QList<int>{255, 255, 255, 255};
    QTest::newRow("blank group") << "10..0.1" << false << QList<int>();
    QTest::newRow("letters") << "abc.1.2.3" << false << QList<int>();
    QTest::newRow("missing groups") << "1.2" << false << QList<int>();
    QTest::newRow("256") << "1.256.0.0" << false << QList<int>();
    QTest::newRow("beyond 16 bits") << "70000.0.0.0" << false << QList<int>();
    QTest::newRow("negative") << "-1.0.0.0" << false << QList<int>();
}

void tst_AddressField::addressBytes()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QFETCH(QList<int>, bytes);
    quint8 out[4] = {7, 7, 7, 7};
    QCOMPARE(AddressField::ipv4Bytes(text, out), fits);
    const QList<int> got{out[0], out[1], out[2], out[3]};
    QCOMPARE(got, fits ? bytes : (QList<int>{7, 7, 7, 7}));
}

void tst_AddressField::portNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port"); // -1: does not fit
    QTest::newRow("plain") << "502" << 502;
    QTest::newRow("blanks around") << " 8080 " << 8080;
    QTest::newRow("fraction cut off") << "80.9" << 80;
    QTest::newRow("point at the end") << "80." << 80;
    QTest::newRow("leading zeros") << "00080" << 80;
    QTest::newRow("-0.5") << "-0.5" << -1;
    QTest::newRow("-1") << "-1" << -1;
    QTest::newRow("65536") << "65536" << -1;
    QTest::newRow("a point alone") << "." << -1;
    QTest::newRow("huge") << "99999999999999999999" << -1;
}

void tst_AddressField::portNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    quint16 out = 7;
    QCOMPARE(AddressField::portNumber(text, &out), port >= 0);
    QCOMPARE(int(out), port >= 0 ? port : 7);
}

void tst_AddressField::refusedEntryGivesWay_data()
{
    QTest::addColumn<AddressField::Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ending"); // how the user's work in the field ends
    const QStringList endings = {QStringLiteral("focus to another field"), QStringLiteral("field hidden and shown"),
                                 QStringLiteral("window hidden and shown"),
                                 QStringLiteral("program text while another window is active")};
    for (const QString& ending : endings) {
        QTest::addRow("address, %s", qPrintable(ending)) << AddressField::Ipv4 << "10.300.0.1" << ending;
        QTest::addRow("port, %s", qPrintable(ending)) << AddressField::Port << "-0.5" << ending;
    }
}

// A refused entry stays, marked, while the field has the focus; once the user's work in the
// field ends, the field shows the program's text (the device's value) again and nothing is
// saved. Leaving the field for another leaves the "Not taken" mark; the other endings none.
void tst_AddressField::refusedEntryGivesWay()
{
    QFETCH(AddressField::Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, ending);

    FieldWindow w(kind);
    const QString device = kind == AddressField::Port ? QStringLiteral("502") : QStringLiteral("010.000.000.005");
    w.field->setText(device);
    QSignalSpy saved(w.field, &LineEdit::textSaved);
    QVERIFY(w.typeRefused(typed));

    QString shown = device;
    const QString reason = w.field->toolTip();
    if (ending == QLatin1String("focus to another field")) {
        w.other->setFocus();
        QTRY_VERIFY(w.other->hasFocus());
    } else if (ending == QLatin1String("field hidden and shown")) {
        w.field->hide();
        w.field->show();
    } else if (ending == QLatin1String("window hidden and shown")) {
        w.window.hide();
        w.window.show();
    } else {
        // The user looks away: the field is still their window's focus widget, and the refused
        // entry stays for them to mend, marked; the program's text waits for the entry to give way.
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QTRY_VERIFY(!w.field->hasFocus());
        QCOMPARE(w.field->text(), typed);
        const QString read = kind == AddressField::Port ? QStringLiteral("503") : QStringLiteral("010.000.000.006");
        w.field->setText(read);
        QCOMPARE(w.field->text(), typed);
        QCOMPARE(FieldMark::isMarked(w.field), true);
        QCOMPARE(w.field->toolTip(), reason);
        QCOMPARE(w.field->savedText(), read);
        QCOMPARE(saved.count(), 0);
        return;
    }
    QCOMPARE(w.field->text(), shown);
    const bool told = ending == QLatin1String("focus to another field");
    QCOMPARE(FieldMark::isMarked(w.field), told);
    if (told)
        QCOMPARE(w.field->toolTip(), QStringLiteral("Not taken: ") + reason);
    QCOMPARE(w.field->savedText(), shown);
    QCOMPARE(saved.count(), 0);
}

void tst_AddressField::refusedEntryLeftIsTold_data()
{
    QTest::addColumn<AddressField::Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("newRead"); // the notice ended by a new read instead of its timer
    const QString address = QStringLiteral("Four numbers from 0 to 255, separated by dots");
    const QString port = QStringLiteral("Allowed range: 0 to 65535");
    for (const char* ending : {"Tab", "Return, then Tab", "edit time-out"}) {
        QTest::addRow("address, %s", ending) << AddressField::Ipv4 << "10.300.0.1" << ending << address << false;
        QTest::addRow("port, %s", ending) << AddressField::Port << "70000" << ending << port << false;
    }
    QTest::addRow("address, Tab, new read") << AddressField::Ipv4 << "10.300.0.1" << "Tab" << address << true;
    QTest::addRow("port, Tab, new read") << AddressField::Port << "70000" << "Tab" << port << true;
}

// A refused entry that gives way, as the user leaves the field or the edit time-out rolls it
// back, is told: the field shows the device's value (the newest, read while the user was at
// work), marked "Not taken: " with the reason for a few seconds; then the mark goes. A new read
// ends the notice at once, its tool tip with it.
void tst_AddressField::refusedEntryLeftIsTold()
{
    QFETCH(AddressField::Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, ending);
    QFETCH(QString, reason);
    QFETCH(bool, newRead);

    FieldWindow w(kind);
    QVERIFY(QTest::qWaitForWindowActive(&w.window)); // no late activation hides a tool tip
    const bool port = kind == AddressField::Port;
    w.field->setText(port ? QStringLiteral("502") : QStringLiteral("010.000.000.005"));
    QSignalSpy saved(w.field, &LineEdit::textSaved);
    QVERIFY(w.type(typed));
    if (ending.startsWith(QLatin1String("Return")))
        QTest::keyClick(w.field, Qt::Key_Return);
    const QString device = port ? QStringLiteral("503") : QStringLiteral("010.000.000.006");
    w.field->setText(device);
    QCOMPARE(w.field->text(), typed);

    if (ending == QLatin1String("edit time-out")) {
        QVERIFY(w.field->isEditing());
        QTRY_VERIFY_WITH_TIMEOUT(!w.field->isEditing(), 10000);
        QVERIFY(w.field->hasFocus());
    } else {
        QTest::keyClick(w.field, Qt::Key_Tab);
        QTRY_VERIFY(w.other->hasFocus());
    }
    QCOMPARE(w.field->text(), device);
    QCOMPARE(saved.count(), 0);
    QVERIFY(FieldMark::isMarked(w.field));
    const QString told = QStringLiteral("Not taken: ") + reason;
    QCOMPARE(w.field->toolTip(), told);
    if (newRead) {
        QTRY_VERIFY(QToolTip::isVisible() && QToolTip::text() == told);
        const QString next = port ? QStringLiteral("504") : QStringLiteral("010.000.000.007");
        w.field->setText(next);
        QCOMPARE(w.field->text(), next);
        QVERIFY(!FieldMark::isMarked(w.field));
        QCOMPARE(w.field->toolTip(), QString());
        // Gone well before the notice's own time would have ended it.
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), FieldMark::kNoticeMs / 2);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!FieldMark::isMarked(w.field), 10000);
    QCOMPARE(w.field->text(), device);
    QCOMPARE(w.field->toolTip(), QString());
}

// A text the program sets while a refused entry is in the focused field waits until the user
// leaves it; set again while the field is not at work, the same text takes the mark away.
void tst_AddressField::programTextWhileRefused()
{
    FieldWindow w(AddressField::Ipv4);
    w.field->setText(QStringLiteral("10.0.0.5"));
    QSignalSpy saved(w.field, &LineEdit::textSaved);
    QVERIFY(w.typeRefused(QStringLiteral("300.1.1.1")));
    w.field->setText(QStringLiteral("10.0.0.6"));
    QCOMPARE(w.field->text(), QStringLiteral("300.1.1.1"));
    QVERIFY(FieldMark::isMarked(w.field));
    w.other->setFocus();
    QTRY_COMPARE(w.field->text(), QStringLiteral("10.0.0.6"));

    // Leaving the field commits an edit that fits; the program's next text is shown at once.
    w.field->setFocus();
    QTRY_VERIFY(w.field->hasFocus());
    w.field->selectAll();
    QTest::keyClicks(w.field, QStringLiteral("10.0.0.7"));
    QVERIFY(!FieldMark::isMarked(w.field));
    w.other->setFocus();
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(w.field->text(), QStringLiteral("10.0.0.7"));
    FieldMark::mark(w.field, QStringLiteral("marked"));
    w.field->setText(QStringLiteral("10.0.0.7"));
    QVERIFY(!FieldMark::isMarked(w.field));
    QCOMPARE(saved.count(), 1);
}

void tst_AddressField::entryStart_data()
{
    QTest::addColumn<QStringList>("steps"); // "read <text>", "type <text>" over all, "keys <text>" added,
                                            // "backspace", "clear" (no textEdited), "return"
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("shown");
    QTest::newRow("change undone after a commit: Return takes that commit")
        << QStringList{"read 10.0.0.1", "type 10.0.0.2", "return", "keys 9", "backspace", "return"}
        << QStringList{"10.0.0.2", "10.0.0.2"} << "10.0.0.2";
    QTest::newRow("emptied without an edit, refused, a change undone: nothing taken")
        << QStringList{"read 10.0.0.1", "clear", "return", "keys 1", "backspace", "return"} << QStringList{}
        << "";
}

// What a change undone goes back to is what the field showed when that entry began, however it
// began; Return on it takes the last text the field took, the user's own commit included.
void tst_AddressField::entryStart()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, saved);
    QFETCH(QString, shown);

    FieldWindow w(AddressField::Ipv4);
    w.field->setFocus();
    QTRY_VERIFY(w.field->hasFocus());
    QSignalSpy savedSpy(w.field, &LineEdit::textSaved);
    for (const QString& step : steps) {
        const QString action = step.section(QLatin1Char(' '), 0, 0);
        const QString text = step.section(QLatin1Char(' '), 1);
        if (action == QLatin1String("read")) {
            w.field->setText(text);
        } else if (action == QLatin1String("type")) {
            w.field->selectAll();
            QTest::keyClicks(w.field, text);
        } else if (action == QLatin1String("keys")) {
            QTest::keyClicks(w.field, text);
        } else if (action == QLatin1String("backspace")) {
            QTest::keyClick(w.field, Qt::Key_Backspace);
        } else if (action == QLatin1String("clear")) {
            w.field->clear();
        } else {
            QTest::keyClick(w.field, Qt::Key_Return);
        }
    }
    QStringList got;
    for (const QList<QVariant>& call : savedSpy)
        got << call.at(0).toString();
    QCOMPARE(got, saved);
    QCOMPARE(w.field->text(), shown);
}

QTEST_MAIN(tst_AddressField)
#include "tst_addressfield.moc"
