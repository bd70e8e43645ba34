/*
 * Drives TalvexVU50View's confirmation dialogs through a ScriptedPrompt. The prompt answers with
 * the button it was built with and records each question's text, buttons, default, escape button
 * and offered text. The Emitted helper turns the view's outgoing control signals into strings such
 * as "rate 750", so a test can compare the whole sequence that a dialog answer sends, in order.
 * Widgets are reached by object name through part<T>, and the save slots are called by name
 * through QMetaObject::invokeMethod.
 */
#include "scriptedprompt.h"
#include "talvexvu50view.h"
#include "viewdriver.h"

#include "comboslider.h"
#include "indicatorbutton.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Records the view's outgoing control signals in the order they leave.
struct Emitted
{
    QStringList events;

    // Connect before the action under test, because only signals emitted after construction are
    // recorded.
    explicit Emitted(TalvexVU50View& view)
    {
        // record(name) returns a generic lambda that appends "name value" whatever type the signal
        // carries, so repRateChanged(750) becomes "rate 750".
        auto record = [this](const char* name) {
            return [this, name](auto value) { events << QStringLiteral("%1 %2").arg(name).arg(value); };
        };
        QObject::connect(&view, &TalvexVU50View::triggerModeChanged, record("trigger"));
        QObject::connect(&view, &TalvexVU50View::powerPercentChanged, record("power"));
        QObject::connect(&view, &TalvexVU50View::outPwrPercentChanged, record("level"));
        QObject::connect(&view, &TalvexVU50View::repRateChanged, record("rate"));
        QObject::connect(&view, &TalvexVU50View::controlModeChanged, record("control"));
        QObject::connect(&view, &TalvexVU50View::gateStateChanged, record("gate"));
        QObject::connect(&view, &TalvexVU50View::burstModeChanged, record("burst"));
        QObject::connect(&view, &TalvexVU50View::pulseStretcherResetClicked, [this] { events << "stretcher reset"; });
        // The slot number and description are kept with the text in quotes, so an empty
        // description reads ''.
        QObject::connect(&view, &TalvexVU50View::saveFactorySettings, [this](int slot, QString text) {
            events << QStringLiteral("factory %1 '%2'").arg(slot).arg(text);
        });
        QObject::connect(&view, &TalvexVU50View::saveUserSettings, [this](int slot, QString text) {
            events << QStringLiteral("user %1 '%2'").arg(slot).arg(text);
        });
    }
};

} // namespace

class TestTalvexVU50Dialogs : public QObject
{
    Q_OBJECT

private slots:
    void enteringAlignment_data();
    void enteringAlignment();
    void refusingAlignment();
    void leavingAlignmentRestores();
    void factoryDefault_data();
    void factoryDefault();
    void factoryDefaultWhileEmitting();
    void safeModeReset();
    void saveFactorySlot();
    void saveUserSlot();
    void saveOffersTheRawDescription_data();
    void saveOffersTheRawDescription();
};

void TestTalvexVU50Dialogs::enteringAlignment_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<QString>("rate");
    // Alignment sends a rate of 750 when the minimum is 100, and the minimum itself when it is
    // 2000, as these rows expect.
    QTest::newRow("minimum 100") << 100.0 << "rate 750";
    QTest::newRow("minimum 2000") << 2000.0 << "rate 2000";
}

void TestTalvexVU50Dialogs::enteringAlignment()
{
    QFETCH(double, minimum);
    QFETCH(QString, rate);
    TalvexVU50View view;
    ScriptedPrompt::Record asked;
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::Yes));
    view.setRepRateRange(minimum, 40000, false);
    Emitted emitted(view);
    auto* alignment = part<IndicatorButton>(view, "alignmentButton");
    // Toggling asks first. A Yes answer sends trigger, power, output level and rate in that order,
    // then locks the rate row.
    alignment->toggleState();
    QCOMPARE(asked.texts, QStringList{"Are you sure that you want to enter alignment mode?"});
    QCOMPARE(asked.buttons.at(0), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(asked.escapes.at(0), QMessageBox::No);
    QCOMPARE(emitted.events, QStringList({"trigger 0", "power 2", "level 1", rate}));
    QVERIFY(alignment->isActive());
    QVERIFY(!part<ComboSlider>(view, "repRateRow")->isEnabled());
}

void TestTalvexVU50Dialogs::refusingAlignment()
{
    TalvexVU50View view;
    ScriptedPrompt::Record asked;
    // Answering No sends nothing, and the button stays inactive and the rate row enabled.
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::No));
    Emitted emitted(view);
    auto* alignment = part<IndicatorButton>(view, "alignmentButton");
    alignment->toggleState();
    QCOMPARE(asked.texts.size(), 1);
    QVERIFY(emitted.events.isEmpty());
    QVERIFY(!alignment->isActive());
    QVERIFY(part<ComboSlider>(view, "repRateRow")->isEnabled());
}

void TestTalvexVU50Dialogs::leavingAlignmentRestores()
{
    TalvexVU50View view;
    ScriptedPrompt::Record asked;
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::Yes));
    view.setRepRateRange(100, 40000, false);
    view.setRepRate(1000);
    view.setPowerPercent(40);
    view.setTriggerMode(1);
    auto* alignment = part<IndicatorButton>(view, "alignmentButton");
    alignment->toggleState();
    view.setRepRate(750); // the extension's read-back meanwhile
    // Recording starts only now, so just the exit sequence is compared: output level 0 first, then
    // the settings saved on entry. The rate sent back is 1000, not the read-back 750.
    Emitted emitted(view);
    alignment->toggleState();
    QCOMPARE(emitted.events, QStringList({"level 0", "trigger 1", "rate 1000", "power 40"}));
    QCOMPARE(asked.texts.last(),
             QStringLiteral("Alignment mode exited, previous settings restored with output level set to 0."));
    // Leaving alignment ends with an Ok-only message.
    QCOMPARE(asked.buttons.last(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(part<ComboSlider>(view, "repRateRow")->isEnabled());
}

void TestTalvexVU50Dialogs::factoryDefault_data()
{
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("rate");
    // The rate sent is the range maximum when that is 1000, and 1250 when the maximum is 40000.
    QTest::newRow("maximum 1000") << 1000.0 << "rate 1000";
    QTest::newRow("maximum 40000") << 40000.0 << "rate 1250";
}

void TestTalvexVU50Dialogs::factoryDefault()
{
    QFETCH(double, maximum);
    QFETCH(QString, rate);
    TalvexVU50View view;
    ScriptedPrompt::Record asked;
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::Yes));
    view.setRepRateRange(1, maximum, false);
    Emitted emitted(view);
    view.setBurstModeVisible(true);
    view.setBurstMode(1);
    QVERIFY(part<QWidget>(view, "subPulsesPerBurstRow")->isVisibleTo(&view));
    // The reset question defaults to No. A Yes sends the listed sequence and, with burst mode off,
    // hides the sub-pulses row.
    part<QAbstractButton>(view, "factoryDefaultButton")->click();
    QCOMPARE(asked.defaults.at(0), QMessageBox::No);
    QCOMPARE(emitted.events, QStringList({"control 0", "trigger 0", "gate 0", "burst 0", "stretcher reset",
                                          "level 100", "power 100", rate}));
    QVERIFY(!part<QWidget>(view, "subPulsesPerBurstRow")->isVisibleTo(&view));

    // Any other answer leaves the laser untouched.
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::No));
    emitted.events.clear();
    part<QAbstractButton>(view, "factoryDefaultButton")->click();
    QVERIFY(emitted.events.isEmpty());
}

void TestTalvexVU50Dialogs::factoryDefaultWhileEmitting()
{
    TalvexVU50View view;
    ScriptedPrompt::Record asked;
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::Yes));
    // With emission on, the reset is refused through an Ok-only message and nothing is sent.
    view.setEmission(true);
    Emitted emitted(view);
    part<QAbstractButton>(view, "factoryDefaultButton")->click();
    QCOMPARE(asked.texts,
             QStringList{"Turn emission off to reset to factory settings, laser will go to full power."});
    QCOMPARE(asked.buttons.at(0), QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(emitted.events.isEmpty());
}

void TestTalvexVU50Dialogs::safeModeReset()
{
    TalvexVU50View view;
    ScriptedPrompt::Record asked;
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::Ok));
    // The reset signal goes out on every click, and the follow-up message appears only in booster
    // safe mode.
    QSignalSpy reset(&view, &TalvexVU50View::resetStatusClicked);
    auto* button = part<QAbstractButton>(view, "statusResetButton");
    button->click();
    QCOMPARE(reset.count(), 1);
    QVERIFY(asked.texts.isEmpty());
    view.setBoosterSafeMode(true);
    button->click();
    QCOMPARE(reset.count(), 2);
    QCOMPARE(asked.texts, QStringList{"Power cycle or emission on to complete reset operation."});
}

void TestTalvexVU50Dialogs::saveFactorySlot()
{
    TalvexVU50View view;
    ScriptedPrompt::Record asked;
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::Ok, true, QStringLiteral("new text")));
    view.slotSetTPSRCoefficientsDescriptor(TPSRFactorySettingsSlot, 2, QStringLiteral("old text"));
    Emitted emitted(view);
    // Slots 0 and 99 are rejected without any question, while slot 2 asks for a description and
    // saves the reply "new text".
    QMetaObject::invokeMethod(&view, "slotSaveFactorySettings", Q_ARG(uint, 0));
    QMetaObject::invokeMethod(&view, "slotSaveFactorySettings", Q_ARG(uint, 99));
    QVERIFY(asked.texts.isEmpty());
    QMetaObject::invokeMethod(&view, "slotSaveFactorySettings", Q_ARG(uint, 2));
    QCOMPARE(asked.texts, QStringList{"This operation will overwrite factory settings for slot 2. "
                                      "Please enter a description of the settings:"});
    QCOMPARE(emitted.events, QStringList{"factory 2 'new text'"});

    // With a prompt built with false in place of true, slot 1 saves nothing, and the event count
    // stays at 1.
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::Ok, false));
    QMetaObject::invokeMethod(&view, "slotSaveFactorySettings", Q_ARG(uint, 1));
    QCOMPARE(emitted.events.size(), 1);
}

void TestTalvexVU50Dialogs::saveUserSlot()
{
    TalvexVU50View view;
    ScriptedPrompt::Record asked;
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::Yes, true, QStringLiteral("mine")));
    Emitted emitted(view);
    // A slot without a stored description gets a plain Yes/No question that defaults to Yes, and
    // it saves an empty description.
    QMetaObject::invokeMethod(&view, "slotSaveUserSettings", Q_ARG(uint, 2));
    QCOMPARE(asked.texts, QStringList{"Are you sure that you want to save and overwrite for slot 2?"});
    QCOMPARE(asked.defaults.at(0), QMessageBox::Yes);
    QCOMPARE(emitted.events, QStringList{"user 2 ''"});

    // Once the slot has a description, saving asks for a new one, offers the stored text and saves
    // the reply.
    view.slotSetTPSRCoefficientsDescriptor(TPSRUserSettingsSlot, 2, QStringLiteral("slot two"));
    QMetaObject::invokeMethod(&view, "slotSaveUserSettings", Q_ARG(uint, 2));
    QCOMPARE(asked.texts.last(), QStringLiteral("This operation will overwrite user settings for slot 2. "
                                                "Please enter a description of the settings:"));
    QCOMPARE(asked.offeredTexts, QStringList{"slot two"});
    QCOMPARE(emitted.events.last(), QStringLiteral("user 2 'mine'"));
}

// The dialog offers the slot's text as the device holds it, whatever the tool tip makes of it;
// accepted unchanged, the same text goes back.
void TestTalvexVU50Dialogs::saveOffersTheRawDescription_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::newRow("plain") << "Short pulses";
    QTest::newRow("markup") << "<b>bold</b> set";
    QTest::newRow("entity and line break") << "a &amp; b\nline 2";
}

void TestTalvexVU50Dialogs::saveOffersTheRawDescription()
{
    QFETCH(QString, descriptor);
    TalvexVU50View view;
    ScriptedPrompt::Record asked;
    // This prompt is given no reply text, and the test expects the offered descriptor to come back
    // through saveUserSettings as it was.
    view.setPrompt(std::make_unique<ScriptedPrompt>(&asked, QMessageBox::Ok));
    view.slotSetTPSRCoefficientsDescriptor(TPSRUserSettingsSlot, 2, descriptor);
    QSignalSpy saved(&view, &TalvexVU50View::saveUserSettings);
    QMetaObject::invokeMethod(&view, "slotSaveUserSettings", Q_ARG(uint, 2));
    QCOMPARE(asked.offeredTexts, QStringList{descriptor});
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(1).toString(), descriptor);
}

QTEST_MAIN(TestTalvexVU50Dialogs)
#include "tst_talvexvu50dialogs.moc"
