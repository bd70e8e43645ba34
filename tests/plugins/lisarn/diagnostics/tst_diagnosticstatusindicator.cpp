// The self-test status lamp: colour and blink rhythm, what it announces to the runner's model,
// and the delegate that paints it.
#include "diagnosticdata.h"
#include "diagnosticstatusindicator.h"
#include "diagnosticstatusindicatordelegate.h"
#include "diagnosticstesthelpers.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

// The lamp colours are compared as packed QRgb values from QColor::rgba(), so these constants
// include the alpha byte.
constexpr QRgb kGrey = 0xFF555555u;
constexpr QRgb kOrange = 0xFFF58B2Eu;
constexpr QRgb kGreen = 0xFF95D400u;

// Calls the lamp's blink slot by name through the meta-object system, so a test can step the
// rhythm by hand without waiting for the timer. If no invokable member has that name, QVERIFY
// records a failure and returns from this helper only.
void tick(DiagnosticStatusIndicator* lamp)
{
    QVERIFY(QMetaObject::invokeMethod(lamp, "priToggleBlink"));
}

} // namespace

class TestDiagnosticStatusIndicator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newLampIsGreyAndQuiet();
    void blinkingRhythm();
    void unchangedStateAnnouncesNothing();
    void steadyColourEndsTheDarkPhase();
    void runsOnItsOwnTimer();
    void withoutTheRunnerNothingIsAnnounced();
    void delegatePaintsTheLamp();

private:
    // Reads the DiagnosticData pointer stored under Qt::UserRole on column 0 of the row that
    // init() registered, and returns that row's indicator. The result is only valid while m_runner
    // still holds that row.
    DiagnosticStatusIndicator* lamp() const
    {
        return m_runner->data(m_runner->index(0, 0), Qt::UserRole).value<DiagnosticData*>()->indicator;
    }

    // Recreated in init() and destroyed in cleanup(), so each test function starts from a new
    // model holding a single not-started row.
    std::unique_ptr<DiagnosticRunner> m_runner;
};

void TestDiagnosticStatusIndicator::init()
{
    KVHandler::registerMetaTypes();
    // The runner is built with null for all four constructor arguments. The tests reach it only
    // through its model interface and the register feed.
    m_runner.reset(new DiagnosticRunner(nullptr, nullptr, nullptr, nullptr));
    // A row that is not started: its lamp is grey and steady.
    QVERIFY(feedRegister(m_runner.get(), "onRegDiagMessageRead", diagMessage(3, 0, -1, "Motor")));
}

void TestDiagnosticStatusIndicator::cleanup()
{
    m_runner.reset();
}

void TestDiagnosticStatusIndicator::newLampIsGreyAndQuiet()
{
    // Built directly against the runner at row 0, column 1, and never given a state. Two manual
    // ticks then toggle nothing and announce nothing.
    DiagnosticStatusIndicator fresh(m_runner.get(), 0, 1);
    QCOMPARE(fresh.statusColor().rgba(), kGrey);
    QVERIFY(!fresh.isBlinking());
    QSignalSpy announced(&fresh, &DiagnosticStatusIndicator::sigStatusStateChanged);
    tick(&fresh);
    tick(&fresh);
    QCOMPARE(announced.count(), 0);
}

void TestDiagnosticStatusIndicator::blinkingRhythm()
{
    DiagnosticStatusIndicator* l = lamp();
    QSignalSpy announced(l, &DiagnosticStatusIndicator::sigStatusStateChanged);
    QSignalSpy changed(m_runner.get(), &QAbstractItemModel::dataChanged);
    // Trace of the three announcements: setting orange with blinking shows orange at once (1), the
    // first tick turns the lamp grey (2), and the second tick turns it orange again (3).
    l->setStatusState(kOrange, true);
    QCOMPARE(l->statusColor().rgba(), kOrange); // at once
    tick(l);                                   // 500 ms
    QCOMPARE(l->statusColor().rgba(), kGrey);
    // The model's Qt::UserRole + 1 on the lamp's cell reports the lamp's current phase colour,
    // grey here, not the colour that was set.
    QCOMPARE(m_runner->data(m_runner->index(0, 1), Qt::UserRole + 1).value<QColor>().rgba(), kGrey);
    tick(l);                                   // 1000 ms
    QCOMPARE(l->statusColor().rgba(), kOrange);
    QCOMPARE(announced.count(), 3);
    for (const QList<QVariant>& a : qAsConst(announced)) {
        // Argument 0 is the cell index and argument 2 the roles vector, the same layout as
        // dataChanged, so the runner can pass each announcement on as a repaint of exactly that
        // cell and role.
        QCOMPARE(a.at(0).toModelIndex(), m_runner->cellIndex(0, 1));
        QCOMPARE(a.at(2).value<QVector<int>>(), QVector<int>{ Qt::UserRole + 1 });
    }
    QCOMPARE(changed.count(), 3); // the model repaints the cell each time
}

void TestDiagnosticStatusIndicator::unchangedStateAnnouncesNothing()
{
    DiagnosticStatusIndicator* l = lamp();
    l->setStatusState(kOrange, true);
    tick(l);
    QSignalSpy announced(l, &DiagnosticStatusIndicator::sigStatusStateChanged);
    // Repeating the same colour and blink flag during the dark phase is ignored. It neither
    // announces nor restarts the rhythm, so the lamp stays grey.
    l->setStatusState(kOrange, true);
    QCOMPARE(announced.count(), 0);
    QCOMPARE(l->statusColor().rgba(), kGrey); // the rhythm goes on where it was
}

void TestDiagnosticStatusIndicator::steadyColourEndsTheDarkPhase()
{
    DiagnosticStatusIndicator* l = lamp();
    l->setStatusState(kOrange, true);
    tick(l);
    QCOMPARE(l->statusColor().rgba(), kGrey);
    // A steady colour set during the dark phase shows at once. Later ticks neither toggle it back
    // to grey nor announce anything.
    l->setStatusState(kGreen, false);
    QCOMPARE(l->statusColor().rgba(), kGreen);
    QSignalSpy announced(l, &DiagnosticStatusIndicator::sigStatusStateChanged);
    tick(l);
    tick(l);
    QCOMPARE(announced.count(), 0);
}

void TestDiagnosticStatusIndicator::runsOnItsOwnTimer()
{
    DiagnosticStatusIndicator* l = lamp();
    QSignalSpy announced(l, &DiagnosticStatusIndicator::sigStatusStateChanged);
    l->setStatusState(kOrange, true);
    // The spy already holds the announcement that setStatusState emitted straight away. wait()
    // returns true only on a further emission, which here can only come from the lamp's own timer.
    QVERIFY(announced.wait(2000)); // the first dark phase arrives by itself
    QCOMPARE(l->statusColor().rgba(), kGrey);
}

void TestDiagnosticStatusIndicator::withoutTheRunnerNothingIsAnnounced()
{
    QObject notAModel;
    // With a plain QObject as parent instead of the runner, the lamp still blinks (grey after one
    // tick) but announces nothing. Announcing therefore depends on finding a runner model.
    DiagnosticStatusIndicator l(&notAModel, 0, 1);
    QSignalSpy announced(&l, &DiagnosticStatusIndicator::sigStatusStateChanged);
    l.setStatusState(kOrange, true);
    tick(&l);
    QCOMPARE(announced.count(), 0);
    QCOMPARE(l.statusColor().rgba(), kGrey);
}

void TestDiagnosticStatusIndicator::delegatePaintsTheLamp()
{
    lamp()->setStatusState(kGreen, false);
    DiagnosticStatusIndicatorDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 40, 20);
    // The size hint is 16x16 on the lamp cell whatever the option rect, and an empty QSize for an
    // invalid index.
    QCOMPARE(delegate.sizeHint(option, m_runner->index(0, 1)), QSize(16, 16));
    QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize());

    // Paints one cell into a white image the size of option.rect. The centre pixel (20, 10) then
    // shows whether a circle was drawn there.
    const auto paint = [&](const QModelIndex& index) {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        return image;
    };
    // A steady green lamp covers the centre pixel with exactly kGreen, with no blending against
    // the white background.
    QCOMPARE(paint(m_runner->index(0, 1)).pixel(20, 10), kGreen);
    // Column 0 has no colour: no circle.
    QCOMPARE(paint(m_runner->index(0, 0)).pixel(20, 10), QColor(Qt::white).rgba());
}

QTEST_MAIN(TestDiagnosticStatusIndicator)
#include "tst_diagnosticstatusindicator.moc"
