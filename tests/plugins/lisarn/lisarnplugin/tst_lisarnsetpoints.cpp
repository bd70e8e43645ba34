// The Lisarn filter's set points end to end: the built Lisarn plug-in (with the Gorvik plug-in
// serving the laser mainboard) on the combined system's simulated set, through the real device
// handler; what the user types in the view and what reaches the filter's registers.
#include "dhextension.h"
#include "fieldmark.h"
#include "horizontalslider.h"
#include "lineeditnumberng.h"
#include "mainview.h"
#include "pluginfixture.h"

#include <QtTest>

#include <memory>

namespace {

const QString kPort = QStringLiteral("Lisarn");
const quint8 kFilter = 15;
const quint8 kFilterRegister = 0x32; // centre, bandwidth and power in one write

// The view's horizontal slider panel titled so.
HorizontalSlider* sliderTitled(QWidget* view, const QString& title)
{
    for (HorizontalSlider* slider : view->findChildren<HorizontalSlider*>())
        if (slider->title->text() == title)
            return slider;
    return nullptr;
}

} // namespace

class TestLisarnSetPoints : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedCentreOutsideTheFilterRangeWritesNothing_data();
    void typedCentreOutsideTheFilterRangeWritesNothing();

private:
    bool start();

    std::unique_ptr<PluginFixture> fixture;
};

void TestLisarnSetPoints::initTestCase()
{
    PluginFixture::isolateSettings();
}

void TestLisarnSetPoints::init()
{
    PluginFixture::clearSettings();
}

void TestLisarnSetPoints::cleanup()
{
    const QStringList warnings = fixture ? fixture->connectionWarnings() : QStringList();
    fixture.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool TestLisarnSetPoints::start()
{
    fixture = std::make_unique<PluginFixture>(
        QStringList{QStringLiteral(LISARN_PLUGIN_FILE), QStringLiteral(GORVIK_PLUGIN_FILE)});
    if (!fixture->addSimulatedBus(kPort, QStringLiteral("lisarn.json")))
        return false;
    if (!fixture->connectAll())
        return false;
    const auto ready = [this] {
        DHExtension* ext = fixture->extension(kPort, kFilter);
        MainView* view = fixture->view(kPort, kFilter);
        return ext && ext->extIsReady() && view && view->isEnabled();
    };
    return QTest::qWaitFor(ready, 20000);
}

void TestLisarnSetPoints::typedCentreOutsideTheFilterRangeWritesNothing_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("far above") << "5000";
    QTest::newRow("just above") << "max + 0.1";
    QTest::newRow("below") << "100";
    QTest::newRow("emptied") << "";
}

// A centre wavelength typed outside the filter's range is refused: the filter is not moved to
// the end of its range, the field says why; the next centre that fits is the one write.
void TestLisarnSetPoints::typedCentreOutsideTheFilterRangeWritesNothing()
{
    QFETCH(QString, typed);

    QVERIFY(start());
    MainView* view = fixture->view(kPort, kFilter);
    HorizontalSlider* centre = sliderTitled(view, QStringLiteral("Center"));
    QVERIFY(centre);
    LineEditNumberNG* input = centre->input;
    QTRY_VERIFY(input->maximum() > input->minimum());
    const QString range = QStringLiteral("Allowed range: %1 to %2")
                              .arg(QString::number(input->minimum()), QString::number(input->maximum()));
    const double before = input->value();
    fixture->clearFrames();

    if (typed == QLatin1String("max + 0.1"))
        typed = QString::number(input->maximum() + 0.1);
    PluginFixture::enterText(input, typed);
    QVERIFY(FieldMark::isMarked(input));
    QCOMPARE(input->toolTip(), range);
    QCOMPARE(input->value(), before);
    QCOMPARE(centre->slider->value0(), before);

    // An entry inside the range goes through: one write, the new centre in tenths of a nm.
    const double fits = input->minimum() + 10.0;
    PluginFixture::enterText(input, QString::number(fits));
    QVERIFY(!FieldMark::isMarked(input));
    QTRY_COMPARE(fixture->writes(kPort, kFilter, kFilterRegister).size(), 1);
    const QByteArray written = fixture->writes(kPort, kFilter, kFilterRegister).first();
    QCOMPARE(quint16(quint8(written.at(0)) | quint8(written.at(1)) << 8), quint16(qRound(fits * 10)));
    // Besides it only the index writes of the filter's spectrum reads (0x8F) reach the bus.
    QStringList others;
    for (const QString& line : fixture->allWrites(kPort))
        if (!line.startsWith(QLatin1String("15:8f=")))
            others << line;
    QCOMPARE(others.size(), 1);
}

QTEST_MAIN(TestLisarnSetPoints)
#include "tst_lisarnsetpoints.moc"
