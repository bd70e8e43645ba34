#include "entrymodel.h"
#include "widgettestmain.h"

// Every short sequence of the user's and the device's events on the line edits with an entry
// check, the combo slider and the newer range panel with their handles, checked step by step
// against the model of an entry (entrymodel.h). The numeric fields and the range's start are in
// tst_entrynumbers.

class tst_EntrySequences : public QObject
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

void tst_EntrySequences::initTestCase()
{
    EntryModel::initRunner(m_runner);
}

void tst_EntrySequences::cleanupTestCase()
{
    m_runner.cleanup();
}

void tst_EntrySequences::everyShortSequence_data()
{
    EntryModel::EntryRunner::addRows(
        {QStringLiteral("address field"), QStringLiteral("name field"), QStringLiteral("power slider"),
         QStringLiteral("NG range start")});
}

void tst_EntrySequences::everyShortSequence()
{
    EntryModel::runRow(m_runner);
}

HALVIO_WIDGET_TEST_MAIN(tst_EntrySequences)
#include "tst_entrysequences.moc"
