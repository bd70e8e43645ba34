// The channel input cell, the group of eight cells and the per-channel slider panel.
#include "button.h"
#include "channel.h"
#include "channelgroup.h"
#include "channelsliders.h"
#include "comboslider.h"
#include "lineeditnumber.h"

#include <QtWidgets/QLabel>
#include "widgettestmain.h"

#include <QtTest/QtTest>

class tst_ChannelInputs : public QObject
{
    Q_OBJECT

private slots:
    void cellShowsAndReportsItsNumber();
    void cellShowsRoundedValues();
    void groupPassesCellSignalsOn();
    void groupArrowKeyNudgesWavelength();
    void groupIgnoresUnknownChannels();
    void slidersFollowOnlyTheirChannel();
    void slidersReportChanges();

private:
    // The power field is created before the wavelength field.
    static LineEditNumber* powerField(Channel* cell) { return cell->findChildren<LineEditNumber*>().at(0); }
    // Both helpers depend on findChildren returning the fields in creation order.
    static LineEditNumber* wavelengthField(Channel* cell) { return cell->findChildren<LineEditNumber*>().at(1); }
};

void tst_ChannelInputs::cellShowsAndReportsItsNumber()
{
    // Channel indices are zero-based and captions one-based: index 2 shows "3". The second button
    // is the fixed 30×30 "Set" button.
    Channel cell(2);
    const QList<Button*> buttons = cell.findChildren<Button*>();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("3"));
    QCOMPARE(buttons.at(1)->text(), QStringLiteral("Set"));
    QCOMPARE(buttons.at(1)->size(), QSize(30, 30));

    QSignalSpy enable(&cell, &Channel::enableChanged);
    QSignalSpy set(&cell, &Channel::setClicked);
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    QCOMPARE(enable.count(), 1);
    // Each click reports the cell's index with the button's new checked state, so a first click
    // gives (2, true).
    QCOMPARE(enable.at(0), (QVariantList{2, true}));
    QCOMPARE(set.at(0), (QVariantList{2, true}));
    QVERIFY(cell.enabled());

    // Setting from the program follows without signals.
    cell.enableChannel(false);
    // These program-side setters change state without emitting, so the spy counts stay at 1.
    cell.setChannelChecked(false);
    QVERIFY(!cell.enabled());
    QVERIFY(!buttons.at(1)->isChecked());
    QCOMPARE(enable.count(), 1);
    QCOMPARE(set.count(), 1);
}

void tst_ChannelInputs::cellShowsRoundedValues()
{
    Channel cell(0);
    QSignalSpy changed(&cell, &Channel::channelChanged);
    // The wavelength is kept to one decimal: 532.26 is shown as "532.3" and wavelength() returns
    // 532.3, so the getter reads the rounded value. A whole number such as 600 is still shown as
    // "600.0". None of these setters emit channelChanged.
    cell.setChannel(532.26, 40);
    QCOMPARE(wavelengthField(&cell)->text(), QStringLiteral("532.3"));
    QCOMPARE(powerField(&cell)->text(), QStringLiteral("40"));
    QCOMPARE(cell.wavelength(), 532.3);
    QCOMPARE(cell.power(), 40);
    cell.setChannelWavelength(600);
    QCOMPARE(wavelengthField(&cell)->text(), QStringLiteral("600.0"));
    QCOMPARE(changed.count(), 0);
}

void tst_ChannelInputs::groupPassesCellSignalsOn()
{
    ChannelGroup group;
    const QList<Channel*> cells = group.findChildren<Channel*>();
    // The group creates its eight cells itself, indexed 0 to 7.
    QCOMPARE(cells.size(), 8);
    group.setChannel(5, 488.0, 10);
    QCOMPARE(group.channelWavelength(5), 488.0);
    QCOMPARE(group.channelPower(5), 10);

    QSignalSpy changed(&group, &ChannelGroup::channelChanged);
    LineEditNumber* power = powerField(cells.at(5));
    // selectAll makes the typed "75" replace "10" instead of being appended to it.
    power->selectAll();
    QTest::keyClicks(power, QStringLiteral("75"));
    QTest::keyClick(power, Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    // The group forwards the edit with the cell's index and its current wavelength alongside the
    // new power.
    QCOMPARE(changed.at(0), (QVariantList{5, 488.0, 75}));

    QSignalSpy enabled(&group, &ChannelGroup::enableChanged);
    QTest::mouseClick(cells.at(7)->findChildren<Button*>().at(0), Qt::LeftButton);
    QCOMPARE(enabled.at(0), (QVariantList{7, true}));
    QVERIFY(group.channelEnabled(7));
}

void tst_ChannelInputs::groupArrowKeyNudgesWavelength()
{
    ChannelGroup group;
    group.setChannel(1, 500.0, 20);
    QSignalSpy changed(&group, &ChannelGroup::channelChanged);
    LineEditNumber* wavelength = wavelengthField(group.findChildren<Channel*>().at(1));
    // One Up key raises the wavelength by 0.1 (500.0 becomes 500.1) and emits once, with the power
    // unchanged at 20.
    QTest::keyClick(wavelength, Qt::Key_Up);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QCOMPARE(changed.at(0).at(1).toDouble(), 500.1);
    QCOMPARE(changed.at(0).at(2).toInt(), 20);
}

void tst_ChannelInputs::groupIgnoresUnknownChannels()
{
    // Indices 8, -1 and 99 fall outside 0 to 7. The setters then do nothing, and the getters
    // return false, 0.0 and 0.
    ChannelGroup group;
    group.setChannel(8, 500, 20);
    group.enableChannel(-1, true);
    group.setChannelPower(99, 5);
    group.setChannelWavelength(8, 5);
    group.setChannelChecked(8, true);
    QVERIFY(!group.channelEnabled(8));
    QCOMPARE(group.channelWavelength(-1), 0.0);
    QCOMPARE(group.channelPower(8), 0);
}

void tst_ChannelInputs::slidersFollowOnlyTheirChannel()
{
    // The panel takes a zero-based channel and labels it one-based. It applies setChannel and
    // enableChannel only when their first argument matches its own channel, so the calls for
    // channel 2 change nothing.
    ChannelSliders panel(3);
    QCOMPARE(panel.channel(), 3);
    QCOMPARE(panel.findChild<QLabel*>()->text(), QStringLiteral("Channel 4"));
    const QList<ComboSlider*> sliders = panel.findChildren<ComboSlider*>();
    QCOMPARE(sliders.size(), 2);
    ComboSlider* power = sliders.at(0);
    ComboSlider* wavelength = sliders.at(1);
    panel.setChannel(3, 532.0, 40);
    QCOMPARE(power->value(), 40.0);
    QCOMPARE(wavelength->value(), 532.0);
    panel.setChannel(2, 600.0, 90);
    QCOMPARE(power->value(), 40.0);
    QCOMPARE(wavelength->value(), 532.0);

    Button* on = panel.findChild<Button*>();
    panel.enableChannel(2, true);
    QVERIFY(!on->isChecked());
    panel.enableChannel(3, true);
    QVERIFY(on->isChecked());

    panel.setCrystal(2);
    panel.setProfile(7);
    QCOMPARE(panel.crystal(), 2);
    QCOMPARE(panel.profile(), 7);
}

void tst_ChannelInputs::slidersReportChanges()
{
    ChannelSliders panel(1);
    panel.setChannel(1, 450.0, 60);
    QSignalSpy changed(&panel, &ChannelSliders::channelChanged);
    QSignalSpy closed(&panel, qOverload<int, bool>(&ChannelSliders::closeClicked));
    QSignalSpy enabled(&panel, &ChannelSliders::enableChanged);

    // The signal is emitted directly with 61.7, yet the expected payload holds the stored power
    // 60.
    emit panel.findChildren<ComboSlider*>().at(0)->valueChanged(61.7);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0), (QVariantList{1, 450.0, 60}));

    // Only direct QPushButton children are searched. The close button is recognised by its "style"
    // property value, "close".
    const QList<QPushButton*> buttons = panel.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    QPushButton* close = nullptr;
    for (QPushButton* b : buttons) {
        if (b->property("style").toString() == QLatin1String("close"))
            close = b;
    }
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    // closeClicked is overloaded; the (int, bool) form reports the panel's channel with false.
    QCOMPARE(closed.at(0), (QVariantList{1, false}));

    QTest::mouseClick(panel.findChild<Button*>(), Qt::LeftButton);
    QCOMPARE(enabled.at(0), (QVariantList{1, true}));
}

HALVIO_WIDGET_TEST_MAIN(tst_ChannelInputs)
#include "tst_channelinputs.moc"
