// The facade's own answers about the bus-scan settings: the forced full-range override over the
// port list's stored values, and the cloud switch that only reports changes.
#include "kvhandler.h"

#include <QSignalSpy>
#include <QtTest>

class TestKVHandlerSettings : public QObject
{
    Q_OBJECT

private slots:
    void forcedFullRangeOverridesStoredScanSettings();
    void cloudSwitchReportsOnlyChanges();
};

void TestKVHandlerSettings::forcedFullRangeOverridesStoredScanSettings()
{
    KVHandler h(nullptr);
    h.SetAdvancedSettingsEnabled(false);
    h.SetLegacyScanningStatus(false);
    h.SetSpecificScanRangeStatus(false);
    h.SetSpecificScanRange(1, 160);
    h.SetSerialportTimeout(90);
    QSignalSpy shown(&h, &KVHandler::sigShowForcedFullRangeScan);

    h.setForcedFullRangeScan(true);
    quint8 first = 7;
    quint8 last = 7;
    h.GetSpecificScanRange(first, last);
    QVERIFY(h.GetAdvancedSettingsEnabled());
    QVERIFY(h.GetLegacyScanningStatus());
    QVERIFY(h.GetSpecificScanRangeStatus());
    QCOMPARE(int(first), 0);
    QCOMPARE(int(last), 255);
    QCOMPARE(int(h.GetSerialportTimeout()), 90);

    // The override is not written anywhere: clearing it gives the stored values back.
    h.setForcedFullRangeScan(false);
    h.GetSpecificScanRange(first, last);
    QVERIFY(!h.GetAdvancedSettingsEnabled());
    QVERIFY(!h.GetLegacyScanningStatus());
    QVERIFY(!h.GetSpecificScanRangeStatus());
    QCOMPARE(int(first), 1);
    QCOMPARE(int(last), 160);
    QCOMPARE(int(h.GetSerialportTimeout()), 90);

    QCOMPARE(shown.count(), 2);
    QCOMPARE(shown.at(0).at(0).toBool(), true);
    QCOMPARE(shown.at(1).at(0).toBool(), false);
}

void TestKVHandlerSettings::cloudSwitchReportsOnlyChanges()
{
    KVHandler h(nullptr);
    QSignalSpy switched(&h, &KVHandler::sigCloudConnectionEnable);
    h.CloudConnectionEnable(false); // already off
    h.CloudConnectionEnable(true);
    h.CloudConnectionEnable(true);
    h.CloudConnectionEnable(false);
    QCOMPARE(switched.count(), 2);
    QCOMPARE(switched.at(0).at(0).toBool(), true);
    QCOMPARE(switched.at(1).at(0).toBool(), false);
}

QTEST_GUILESS_MAIN(TestKVHandlerSettings)
#include "tst_kvhandlersettings.moc"
