#include "entrymodel.h"
#include "widgettestmain.h"

// Every short sequence of the user's and the device's events on the numeric fields with their
// pop-up slider and the range's start with its handle, checked step by step against the model of
// an entry (entrymodel.h).

class tst_EntryNumbers : public QObject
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

void tst_EntryNumbers::initTestCase()
{
    EntryModel::initRunner(m_runner);
}

void tst_EntryNumbers::cleanupTestCase()
{
    m_runner.cleanup();
}

void tst_EntryNumbers::everyShortSequence_data()
{
    EntryModel::EntryRunner::addRows(
        {QStringLiteral("power field"), QStringLiteral("number field"), QStringLiteral("range start")});
}

void tst_EntryNumbers::everyShortSequence()
{
    EntryModel::runRow(m_runner);
}

HALVIO_WIDGET_TEST_MAIN(tst_EntryNumbers)
#include "tst_entrynumbers.moc"
