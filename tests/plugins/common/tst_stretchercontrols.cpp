/*
 * Tests the pulse-stretcher dispersion row and the settings-slot buttons on their own, each inside
 * a throwaway top-level window. The row test drives TPSRDispersionControls through availability,
 * the show/hide click and enabling, and checks the container widget it is given. The group tests
 * build a StretcherSettingsButtonsLayout, add titled groups of buttons, call arrange, and then
 * check numbering, visibility, the click signal and the grid cells each widget gets.
 */
#include "stretchersettingsbutton.h"
#include "stretchersettingsbuttonsgroup.h"
#include "stretchersettingsbuttonslayout.h"
#include "tpsrdispersioncontrols.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

// The pulse-stretcher rows and the settings-slot buttons, without the panel around them.
class TestStretcherControls : public QObject
{
    Q_OBJECT

private slots:
    void rowIsShownOnlyWhenAvailableAndAskedFor();
    void groupNumbersButtonsAndHidesUnavailableOnes();
    void layoutGivesEachGroupItsRows();
};

void TestStretcherControls::rowIsShownOnlyWhenAvailableAndAskedFor()
{
    QWidget window;
    TPSRDispersionControls row;
    QVERIFY(row.isAvailable());
    QVERIFY(row.isShown());
    row.container = new QWidget(&window);
    window.show();
    // Being unavailable outweighs being asked for: the container stays hidden after setShown(true)
    // and appears only once the row is made available again.
    row.setAvailable(false);
    row.setShown(true);
    QVERIFY(row.container->isHidden());
    row.setAvailable(true);
    QVERIFY(!row.container->isHidden());

    // A click with false asks for the row to be hidden.
    row.slotShowHideClicked(false);
    QVERIFY(row.container->isHidden());
    // Clicking with the current value changes nothing, even after the container was shown by hand.
    row.container->show();
    row.slotShowHideClicked(false);
    QVERIFY(!row.container->isHidden());

    // Disabling the row disables its container too.
    row.setEnabled(false);
    QVERIFY(!row.container->isEnabled());
}

void TestStretcherControls::groupNumbersButtonsAndHidesUnavailableOnes()
{
    QWidget window;
    StretcherSettingsButtonsLayout* layout = new StretcherSettingsButtonsLayout();
    window.setLayout(layout);
    StretcherSettingsButtonsGroup* group = layout->addGroup(QStringLiteral("Recall user settings"), QStringLiteral("U"));
    // addButtons returns the group, so calls chain; the first three buttons are available and the
    // last three are not.
    group->addButtons(3, true)->addButtons(3, false);
    layout->arrange();
    window.show();
    QCOMPARE(group->count(), 6);
    QCOMPARE(group->text(), QStringLiteral("Recall user settings"));
    for (int i = 0; i < 6; ++i) {
        // Each button's text is the group's prefix plus its 1-based number, so index 0 reads "U1"
        // and has buttonNo 1.
        QCOMPARE(group->button(i)->text(), QStringLiteral("U%1").arg(i + 1));
        QCOMPARE(group->button(i)->buttonNo(), uint(i + 1));
    }
    // An index outside 0 to count-1 gives a null button.
    QVERIFY(!group->button(-1));
    QVERIFY(!group->button(6));

    // Showing the group again shows only its available buttons: indexes 0 to 2.
    group->setVisible(false);
    group->setVisible(true);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(group->button(i)->isVisible(), i < 3);

    QSignalSpy clicked(group, &StretcherSettingsButtonsGroup::signalClicked);
    group->button(1)->click();
    QCOMPARE(clicked.count(), 1);
    // The signal carries the button number, not the index: index 1 sends 2.
    QCOMPARE(clicked.at(0).at(0).toUInt(), 2u);

    // A button made available later shows with its group's next showing.
    group->button(4)->setAvailable(true);
    group->setVisible(true);
    QVERIFY(group->button(4)->isVisible());
    // Unlike making it available, making it unavailable hides the button at once.
    group->button(4)->setAvailable(false);
    QVERIFY(!group->button(4)->isVisible());

    // The layout-wide switch disables buttons; the group's own switch enables them again.
    layout->setButtonsDisabled(true);
    QVERIFY(!group->button(0)->isEnabled());
    group->setButtonsEnabled(true);
    QVERIFY(group->button(0)->isEnabled());
}

void TestStretcherControls::layoutGivesEachGroupItsRows()
{
    QWidget window;
    auto* layout = new StretcherSettingsButtonsLayout();
    window.setLayout(layout);
    StretcherSettingsButtonsGroup* four = layout->addGroup(QStringLiteral("A"), QStringLiteral("A"));
    four->addButtons(4, true);
    StretcherSettingsButtonsGroup* three = layout->addGroup(QStringLiteral("B"), QStringLiteral("B"));
    three->addButtons(3, true);
    layout->arrange();
    auto cell = [layout](QWidget* widget) {
        int row, column, rowSpan, columnSpan;
        layout->getItemPosition(layout->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
        return QList<int>{row, column, columnSpan};
    };
    // Each title spans three columns, and the buttons fill rows of three, so the fourth button
    // wraps to column 0 of row 2.
    QCOMPARE(cell(four), (QList<int>{0, 0, 3}));
    QCOMPARE(cell(four->button(0)), (QList<int>{1, 0, 1}));
    QCOMPARE(cell(four->button(2)), (QList<int>{1, 2, 1}));
    QCOMPARE(cell(four->button(3)), (QList<int>{2, 0, 1}));
    // Title, three buttons, one button: the next group starts on the fourth row.
    QCOMPARE(cell(three), (QList<int>{3, 0, 3}));
    QCOMPARE(cell(three->button(2)), (QList<int>{4, 2, 1}));
    auto* extra = new QWidget();
    // A row widget added after the groups takes the next free row, 5, across all three columns.
    layout->addRowWidget(extra);
    QCOMPARE(cell(extra), (QList<int>{5, 0, 3}));
    // The last column's button, at row 1 column 2, is aligned to the right.
    QCOMPARE(layout->itemAtPosition(1, 2)->alignment(), Qt::Alignment(Qt::AlignRight));
}

QTEST_MAIN(TestStretcherControls)
#include "tst_stretchercontrols.moc"
