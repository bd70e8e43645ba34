#include "../../pellix/entrymodel.h"
#include "../../pellix/widgettestmain.h"

#include "laserwatchdogpage.h"

// Every short sequence of the user's and the device's events on the watchdog page's time-out
// field, checked step by step against the model of an entry (tests/pellix/entrymodel.h): a
// number the time-out register cannot hold is refused like any entry.

class tst_EntryWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyShortSequence_data();
    void everyShortSequence();

private:
    EntryModel::EntryRunner m_runner;
};

void tst_EntryWatchdog::initTestCase()
{
    m_runner.extra = [](const EntryModel::Kind& kind, QVBoxLayout* layout, QWidget* context,
                        EntryModel::FieldView& view) {
        if (QLatin1String(kind.name) != QLatin1String("watchdog time-out"))
            return false;
        auto* page = new LaserWatchdogPage(LaserWatchdogPage::Variant::MainLaser);
        EntryModel::FieldView* shown = &view;
        QObject::connect(page, &LaserWatchdogPage::watchdogTimeoutChanged, context,
                         [shown](int timeout) { shown->sent << QString::number(timeout); });
        view.read = [page](const QString& text) { page->setWatchdogTimeout(text.toInt()); };
        view.input = page->findChild<LineEditNumber*>(QStringLiteral("watchdogTimeout"));
        layout->addWidget(page);
        return view.input != nullptr;
    };
    EntryModel::initRunner(m_runner);
}

void tst_EntryWatchdog::cleanupTestCase()
{
    m_runner.cleanup();
}

void tst_EntryWatchdog::everyShortSequence_data()
{
    EntryModel::EntryRunner::addRows({QStringLiteral("watchdog time-out")});
}

void tst_EntryWatchdog::everyShortSequence()
{
    EntryModel::runRow(m_runner);
}

HALVIO_WIDGET_TEST_MAIN(tst_EntryWatchdog)
#include "tst_entrywatchdog.moc"
