#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QDataStream;

// One named pulse-stretcher configuration: the four set points of the laser whose serial number
// it carries.
class TalvexTPSRConfig : public QObject
{
    Q_OBJECT

public:
    TalvexTPSRConfig(QString name = QString(), quint16 serial = 0, double d2 = 0, double d3 = 0, double d4 = 0,
                     double wl = 0, QObject* parent = nullptr);

    // "name (SNserial - D2: x.x | D3: x.x | D4: x.x | WL: x.x)": how lists show and find it.
    QString label() const;
    // The same record: all six fields equal.
    bool sameAs(const TalvexTPSRConfig& other) const;

    QString name;
    double d2 = 0;
    double d3 = 0;
    double d4 = 0;
    double wl = 0;
    quint16 serial = 0;
};

// The list of stored configurations, in insertion order. It does not own its records.
class TalvexTPSRConfigCollection : public QObject
{
    Q_OBJECT

public:
    explicit TalvexTPSRConfigCollection(QObject* parent = nullptr);

    QList<TalvexTPSRConfig*> configs;
};

// Stored form: name, serial, D2, D3, D4, WL in a QDataStream's default (big-endian) encoding.
QDataStream& operator<<(QDataStream& stream, const TalvexTPSRConfig& config);
QDataStream& operator>>(QDataStream& stream, TalvexTPSRConfig& config);
// The record count (signed 32-bit), then the records. Reading appends to the list, parentless
// records, and stops at the end of the data or a stream error, whatever count was stored.
QDataStream& operator<<(QDataStream& stream, const TalvexTPSRConfigCollection& collection);
QDataStream& operator>>(QDataStream& stream, TalvexTPSRConfigCollection& collection);
