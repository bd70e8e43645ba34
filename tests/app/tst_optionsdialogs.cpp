/*
 * Qt Test cases for the options dialog, the cloud settings dialog, the TestOption page and the
 * LayoutDebug form, each built in this process and inspected through its layouts, named children
 * and signals. Modal dialogs go through execWith, which queues the action on the event loop that
 * exec() starts, plus a late done(42), so a dialog that never closes fails the test instead of
 * hanging it. Spies on accepted, rejected and sigCloudSettingsChanged separate what a click
 * reports from what closes a dialog. The data-driven cases pair a _data slot that lists rows with
 * a slot that fetches one row per run.
 */
#include "OptionsWidgets/testoption.h"
#include "cloudsettingsdialog.h"
#include "layoutdebug.h"
#include "optionsdialog.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Runs the dialog, does action once it is shown, and reports exec()'s result; a dialog that
// does not close is ended with 42 after a while.
int execWith(QDialog* dialog, const std::function<void()>& action)
{
    // A zero timeout fires only once exec() below has entered its event loop, so action runs
    // against a shown dialog; both timers use the dialog as context and are dropped if it is
    // destroyed first.
    QTimer::singleShot(0, dialog, action);
    // 42 is no QDialog::DialogCode, so a caller comparing against Accepted or Rejected fails when
    // action did not close the dialog within 10 s.
    QTimer::singleShot(10000, dialog, [dialog] { dialog->done(42); });
    return dialog->exec();
}

// No text field of the widget shows its content in clear text unless it is a plain field.
int clearTextFields(const QWidget& widget)
{
    // findChildren searches recursively, so fields in nested widgets count too; for a form with
    // one Normal field and one Password field the result is 1.
    int count = 0;
    for (const QLineEdit* edit : widget.findChildren<QLineEdit*>())
        count += edit->echoMode() == QLineEdit::Normal ? 1 : 0;
    return count;
}

} // namespace

// QTest runs the private slots in declaration order, and each _data slot supplies the rows of the
// slot with the same name.
class TestOptionsDialogs : public QObject
{
    Q_OBJECT

private slots:
    void optionsDialogFrame();
    void optionsButtonsOnlyReport_data();
    void optionsButtonsOnlyReport();
    void optionsEscapeCloses();
    void testOptionPage();

    void cloudStartsWithChoice_data();
    void cloudStartsWithChoice();
    void cloudReportsEveryClick();
    void cloudFixedSizeAndTexts();
    void cloudOkAccepts();

    void layoutForm();
};

void TestOptionsDialogs::optionsDialogFrame()
{
    OptionsDialog dialog;
    QVERIFY(dialog.windowTitle().isEmpty());

    // The dialog's top layout is a grid whose cell (0, 0) holds a horizontal box with the page
    // tree first and the page stack second.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    QVERIFY(grid);
    auto* pages = qobject_cast<QHBoxLayout*>(grid->itemAtPosition(0, 0)->layout());
    QVERIFY(pages);
    QCOMPARE(pages->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(pages->count(), 2);
    auto* tree = qobject_cast<QTreeWidget*>(pages->itemAt(0)->widget());
    auto* stack = qobject_cast<QStackedWidget*>(pages->itemAt(1)->widget());
    QVERIFY(tree && stack);
    // A fresh dialog has one top-level tree entry but no pages stacked yet.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("klyt"));
    QCOMPARE(stack->count(), 0);

    // Rows 1 and 2 of the grid stay empty, and the button box sits in row 3.
    QVERIFY(!grid->itemAtPosition(1, 0));
    QVERIFY(!grid->itemAtPosition(2, 0));
    auto* buttons = qobject_cast<QDialogButtonBox*>(grid->itemAtPosition(3, 0)->widget());
    QVERIFY(buttons);
    QCOMPARE(buttons->orientation(), Qt::Horizontal);
    QCOMPARE(buttons->standardButtons(),
             QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
}

void TestOptionsDialogs::optionsButtonsOnlyReport_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("Ok") << int(QDialogButtonBox::Ok);
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel);
    QTest::newRow("Apply") << int(QDialogButtonBox::Apply);
}

void TestOptionsDialogs::optionsButtonsOnlyReport()
{
    // The button is stored as an int in the data table and cast back to a StandardButton when it
    // is looked up.
    QFETCH(int, button);
    OptionsDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPushButton* pushButton = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::StandardButton(button));
    QVERIFY(pushButton);

    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    const QString quoted = QLatin1Char('"') + pushButton->text() + QLatin1Char('"');
    TestEnvironment::keepDebugOutput(); // the message is checked even where debug output is off
    // ignoreMessage both swallows the message and fails the test if it never comes, so the click
    // must log the button's own caption in quotes, such as Clicked on "OK".
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Clicked on ") + quoted));
    QTest::mouseClick(pushButton, Qt::LeftButton);

    // None of Ok, Cancel and Apply closes, accepts or rejects the dialog; the click is only
    // logged.
    QVERIFY(dialog.isVisible());
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(rejected.count(), 0);
}

void TestOptionsDialogs::optionsEscapeCloses()
{
    OptionsDialog dialog;
    // Escape in a QDialog calls reject(), so exec() returns Rejected (0) rather than the fallback
    // 42.
    QCOMPARE(execWith(&dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); }), int(QDialog::Rejected));
}

void TestOptionsDialogs::testOptionPage()
{
    QObject owner;
    // The page is a child of owner and is deleted with it at the end of the slot.
    auto* page = new TestOption(&owner);
    OptionWidgetInterface* option = page;
    QVERIFY(option->inherits("OptionWidgetInterface"));
    QCOMPARE(QString::fromLatin1(option->metaObject()->className()), QStringLiteral("TestOption"));

    const QPixmap icon = option->optionIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(32, 32));

    // A new parentless widget on every call, owned by the caller.
    std::unique_ptr<QWidget> first(option->optionWidget());
    // Both widgets have no parent, so the unique_ptrs are their only owners and delete them when
    // the slot ends.
    std::unique_ptr<QWidget> second(option->optionWidget());
    QVERIFY(first && second && first != second);
    QVERIFY(!first->parent());
    auto* label = qobject_cast<QLabel*>(first.get());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Hello world - Option Widget"));
}

void TestOptionsDialogs::cloudStartsWithChoice_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("allowed") << true;
    QTest::newRow("forbidden") << false;
}

void TestOptionsDialogs::cloudStartsWithChoice()
{
    QFETCH(bool, enabled);
    CloudSettingsDialog dialog(enabled);
    QCOMPARE(dialog.findChild<QRadioButton*>(QStringLiteral("radioEnable"))->isChecked(), enabled);
    QCOMPARE(dialog.findChild<QRadioButton*>(QStringLiteral("radioDisable"))->isChecked(), !enabled);
}

void TestOptionsDialogs::cloudReportsEveryClick()
{
    CloudSettingsDialog dialog(false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* enable = dialog.findChild<QRadioButton*>(QStringLiteral("radioEnable"));
    auto* disable = dialog.findChild<QRadioButton*>(QStringLiteral("radioDisable"));
    // The spy stores each emission's arguments as a list, so changed.at(i).at(0) is the bool of
    // the i-th emission.
    QSignalSpy changed(&dialog, &CloudSettingsDialog::sigCloudSettingsChanged);
    // On the indicator: the wide button only takes clicks on its indicator and text.
    const auto click = [](QRadioButton* button) {
        // x = 6 with the vertical middle puts the click on the indicator; a button 20 px high is
        // clicked at (6, 10).
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
    };

    // At once, before Ok, and again for the choice already made.
    click(enable);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    // Clicking enable again while it is already checked still emits true, so four clicks give four
    // emissions: true, true, false, false.
    click(enable);
    click(disable);
    click(disable);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.at(1).at(0).toBool(), true);
    QCOMPARE(changed.at(2).at(0).toBool(), false);
    QCOMPARE(changed.at(3).at(0).toBool(), false);

    // Exclusive choice; the dialog stays open.
    QVERIFY(disable->isChecked());
    QVERIFY(!enable->isChecked());
    QVERIFY(dialog.isVisible());

    // Setting the choice from code is not a user's click.
    enable->setChecked(true);
    // A change from code, from disable to enable, leaves the count at 4, which shows the signal
    // follows clicks and not the checked state.
    QCOMPARE(changed.count(), 4);
}

void TestOptionsDialogs::cloudFixedSizeAndTexts()
{
    CloudSettingsDialog dialog(true);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Cloud settings"));
    QVERIFY(dialog.isModal());
    QVERIFY(!dialog.isSizeGripEnabled());
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    // Fixed to its size hint: the user cannot resize it.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // Minimum equal to maximum fixes the size, and the resize attempt below leaves it unchanged.
    QCOMPARE(dialog.size(), dialog.minimumSize());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize fixed = dialog.size();
    dialog.resize(fixed + QSize(100, 100));
    QCOMPARE(dialog.size(), fixed);

    QCOMPARE(dialog.findChild<QRadioButton*>(QStringLiteral("radioEnable"))->text(),
             QStringLiteral("Allow transfer of log data to Marvo cloud."));
    QCOMPARE(dialog.findChild<QRadioButton*>(QStringLiteral("radioDisable"))->text(),
             QStringLiteral("Disallow connecting to Marvo cloud."));
    const QString enableText = dialog.findChild<QLabel*>(QStringLiteral("label_2"))->text();
    QVERIFY(enableText.contains(QStringLiteral("This will enable continous transfer of log data from Orvane devices.")));
    QVERIFY(enableText.contains(QStringLiteral(":/OptionWidgets/Images/DeviceMonitor1.png")));
    // The label's text only names the image; loading it here checks that the resource is compiled
    // in.
    QVERIFY(!QPixmap(QStringLiteral(":/OptionWidgets/Images/DeviceMonitor1.png")).isNull());
    const QString disableText = dialog.findChild<QLabel*>(QStringLiteral("label"))->text();
    QVERIFY(disableText.contains(QStringLiteral("have to transfer the log data to Orvane by other routes, email etc.")));
    // The title label shares its wording with the window title.
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("lblTitle"))->text().contains(QStringLiteral("Cloud settings")));

    // Nothing secret is asked for or shown here.
    QCOMPARE(clearTextFields(dialog), 0);
}

void TestOptionsDialogs::cloudOkAccepts()
{
    CloudSettingsDialog dialog(true);
    QSignalSpy changed(&dialog, &CloudSettingsDialog::sigCloudSettingsChanged);
    // The box's Ok button must reach accept(), so exec() returns Accepted (1).
    const int result = execWith(&dialog, [&dialog] {
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBoxOK"))->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(changed.count(), 0); // Ok itself reports nothing
}

void TestOptionsDialogs::layoutForm()
{
    LayoutDebug form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Form"));
    // The form comes up at its designed size of 848 by 636.
    QCOMPARE(form.size(), QSize(848, 636));

    auto* outer = form.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout"));
    QVERIFY(outer);
    // Stretch factors 75 and 25 split the spare width three to one between the two halves.
    QCOMPARE(outer->stretch(0), 75);
    QCOMPARE(outer->stretch(1), 25);

    for (const char* name : {"label", "label_2", "label_3", "label_4", "label_5"})
        QCOMPARE(form.findChild<QLabel*>(QLatin1String(name))->text(), QStringLiteral("TextLabel"));
    for (const char* name : {"label_6", "label_7", "label_8"}) {
        auto* image = form.findChild<QLabel*>(QLatin1String(name));
        // A null pixmap means the label shows no image.
        QVERIFY2(image && !image->pixmap(Qt::ReturnByValue).isNull(), name);
    }

    auto* stack = form.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->widget(0)->objectName(), QStringLiteral("page"));
    QCOMPARE(stack->widget(1)->objectName(), QStringLiteral("page_2"));
    // label_8 sits on the second page of the stack.
    QVERIFY(stack->widget(1)->findChild<QLabel*>(QStringLiteral("label_8")));
    for (const char* name : {"scrollArea", "scrollArea_2"})
        QVERIFY(form.findChild<QScrollArea*>(QLatin1String(name))->widgetResizable());
    QCOMPARE(form.findChild<QScrollArea*>(QStringLiteral("scrollArea"))->widget()->objectName(),
             QStringLiteral("scrollAreaWidgetContents"));
}

QTEST_MAIN(TestOptionsDialogs)
#include "tst_optionsdialogs.moc"
