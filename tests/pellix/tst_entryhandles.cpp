#include "entrymodel.h"
#include "widgettestmain.h"

// Every short sequence of the user's and the device's events on the range's stop input and its
// handle, the fields without an entry check, the slider panels with their handle and the toggle
// button, checked step by step against the model of an entry (entrymodel.h).

class tst_EntryHandles : public QObject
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

void tst_EntryHandles::initTestCase()
{
    EntryModel::initRunner(m_runner);
}

void tst_EntryHandles::cleanupTestCase()
{
    m_runner.cleanup();
}

void tst_EntryHandles::everyShortSequence_data()
{
    EntryModel::EntryRunner::addRows({QStringLiteral("range stop"), QStringLiteral("plain number"),
                                      QStringLiteral("plain text"), QStringLiteral("horizontal slider panel"),
                                      QStringLiteral("vertical slider panel"),
                                      QStringLiteral("vertical scale slider panel"), QStringLiteral("toggle"),
                                      QStringLiteral("lamp toggle")});
}

void tst_EntryHandles::everyShortSequence()
{
    EntryModel::runRow(m_runner);
}

HALVIO_WIDGET_TEST_MAIN(tst_EntryHandles)
#include "tst_entryhandles.moc"
