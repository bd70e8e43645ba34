/*
 * Formats, compares and stores named pulse-stretcher configurations. label() and sameAs() read the
 * same six fields that the stream operators write. A collection is stored as a record count
 * followed by its records. Reading a collection creates each record on the heap and appends it.
 */
#include "talvextpsrconfig.h"

#include <QDataStream>

TalvexTPSRConfig::TalvexTPSRConfig(QString name, quint16 serial, double d2, double d3, double d4, double wl,
                                   QObject* parent)
    : QObject(parent)
    , name(std::move(name))
    , d2(d2)
    , d3(d3)
    , d4(d4)
    , wl(wl)
    , serial(serial)
{
}

QString TalvexTPSRConfig::label() const
{
    // Each double is printed with one decimal. For example, name "A", serial 12 and d2 2.04 give
    // "A (SN12 - D2: 2.0 | …)".
    return QStringLiteral("%1 (SN%2 - D2: %3 | D3: %4 | D4: %5 | WL: %6)")
        .arg(name)
        .arg(serial)
        .arg(d2, 0, 'f', 1)
        .arg(d3, 0, 'f', 1)
        .arg(d4, 0, 'f', 1)
        .arg(wl, 0, 'f', 1);
}

bool TalvexTPSRConfig::sameAs(const TalvexTPSRConfig& other) const
{
    // The doubles are compared exactly, so two values that print the same in label() can still
    // differ here.
    return name == other.name && serial == other.serial && d2 == other.d2 && d3 == other.d3 && d4 == other.d4
           && wl == other.wl;
}

TalvexTPSRConfigCollection::TalvexTPSRConfigCollection(QObject* parent)
    : QObject(parent)
{
}

QDataStream& operator<<(QDataStream& stream, const TalvexTPSRConfig& config)
{
    stream << config.name << config.serial << config.d2 << config.d3 << config.d4 << config.wl;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, TalvexTPSRConfig& config)
{
    // The fields must be read in the same order that operator<< writes them, or every field after
    // the first mismatch is misread.
    stream >> config.name >> config.serial >> config.d2 >> config.d3 >> config.d4 >> config.wl;
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const TalvexTPSRConfigCollection& collection)
{
    stream << qint32(collection.configs.size());
    for (const TalvexTPSRConfig* config : collection.configs)
        stream << *config;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, TalvexTPSRConfigCollection& collection)
{
    qint32 count = 0;
    stream >> count;
    // A damaged value may announce more records than it holds: only whole records are taken.
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok && !stream.atEnd(); ++i) {
        // The record has no QObject parent. Once it is appended, nothing in this code deletes it.
        auto* config = new TalvexTPSRConfig;
        stream >> *config;
        // A record that is cut short is discarded, so the list only ever gains complete records.
        if (stream.status() != QDataStream::Ok) {
            delete config;
            break;
        }
        collection.configs.append(config);
    }
    return stream;
}
