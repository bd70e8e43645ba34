#pragma once

// Entries typed into the address and port fields of a product's Ethernet page, followed as far as
// the network module: in each field an entry that the field refuses and then one that it takes;
// the one taken is the only write its register gets (writes of one register go out in order, so
// a write for the refused entry would stand before it).

#include "viewdriver.h"

#include <QByteArray>
#include <QLineEdit>
#include <QList>
#include <QtTest>

#include <functional>

namespace EthernetEntries {

struct Entry {
    const char* field; // the field's object name
    const char* refused;
    const char* accepted;
    quint8 reg; // the module's register
    const char* written; // the accepted entry as the register's data, in hex
};

// clear() forgets the writes so far; writes(reg) gives the data written to the module's register
// since, in order.
inline void reachTheModule(QWidget* view, const QList<Entry>& entries, const std::function<void()>& clear,
                           const std::function<QList<QByteArray>(quint8 reg)>& writes)
{
    for (const Entry& entry : entries) {
        auto* edit = view->findChild<QLineEdit*>(QLatin1String(entry.field));
        QVERIFY2(edit, entry.field);
        QVERIFY2(!edit->isReadOnly(), entry.field);
        clear();
        typeAndConfirm(edit, QString::fromLatin1(entry.refused));
        typeAndConfirm(edit, QString::fromLatin1(entry.accepted));
        QTRY_VERIFY2(!writes(entry.reg).isEmpty(), entry.field);
        QCOMPARE(writes(entry.reg), QList<QByteArray>{QByteArray::fromHex(entry.written)});
    }
}

} // namespace EthernetEntries
