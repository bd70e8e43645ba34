/*
 * Simulates a module of one bootloader family, whose entry register switches between the
 * application and a bootloader mode kept by the base class. handleFamilyRequest sees each request
 * first and returns true when it has set the reply; false leaves the request to other handling.
 * Its own mutex guards only the entry word and the two counters, and it is not held across the
 * calls that change mode.
 */
#include "simpicbootloader.h"

#include <QMutexLocker>

QByteArray SimPicBootloader::defaultEntryWord()
{
    return QByteArrayLiteral("KELVBOOT");
}

QByteArray SimPicBootloader::commandBytes()
{
    return QByteArray::fromHex("00BB");
}

SimPicBootloader::SimPicBootloader(quint8 address, quint16 moduleType)
    : SimBootloaderDevice(address, moduleType), m_entryWord(defaultEntryWord())
{}

SimPicBootloader::~SimPicBootloader() = default;

void SimPicBootloader::setEntryWord(const QByteArray& word)
{
    // The word is stored in upper case; entry compares against that form and exit against its
    // lower-case form, and the written bytes must match exactly.
    QMutexLocker lock(&m_picMutex);
    m_entryWord = word.toUpper();
}

QByteArray SimPicBootloader::entryWord() const
{
    QMutexLocker lock(&m_picMutex);
    return m_entryWord;
}

int SimPicBootloader::entries() const
{
    QMutexLocker lock(&m_picMutex);
    return m_entries;
}

int SimPicBootloader::exits() const
{
    QMutexLocker lock(&m_picMutex);
    return m_exits;
}

bool SimPicBootloader::handleFamilyRequest(const SimRequest& request, SimReply* reply)
{
    // The mode is sampled once, so a write that leaves the bootloader is still judged by the mode
    // it arrived in.
    const bool booting = inBootloader();

    if (request.registerId == EntryRegister && request.isWrite()) {
        const QByteArray upper = entryWord();
        const QByteArray lower = upper.toLower();
        if (request.data == upper) {
            // A pending write-fails fault answers nack, and an ignored fault answers ack without
            // entering; neither counts as an entry.
            if (takeFault(ModeWriteFails)) {
                *reply = SimReply::nack();
                return true;
            }
            if (takeFault(ModeIgnored)) {
                *reply = SimReply::ack();
                return true;
            }
            enterBootloader(StatusIdle);
            QMutexLocker lock(&m_picMutex);
            ++m_entries;
            *reply = SimReply::ack();
            return true;
        }
        // The exit is counted even outside the bootloader, where the write changes nothing but
        // still gets an ack.
        if (request.data == lower) {
            {
                QMutexLocker lock(&m_picMutex);
                ++m_exits;
            }
            if (booting)
                leaveBootloader();
            *reply = SimReply::ack();
            return true;
        }
        if (booting) {
            *reply = SimReply::nack();
            return true;
        }
        // Outside the bootloader, any other data is left to the ordinary register.
        return false;
    }

    if (request.registerId == CommandRegister && booting) {
        if (request.isWrite() && request.data == commandBytes()) {
            startImage(StatusReady, false);
            *reply = SimReply::ack();
        } else {
            *reply = SimReply::nack();
        }
        return true;
    }

    // Only the low byte of the module type is sent, followed by the bus address.
    if (request.registerId == ModuleTypeRegister && request.isRead() && !booting) {
        QByteArray content;
        content.append(char(moduleType() & 0xFF));
        content.append(char(address()));
        *reply = SimReply::content(content);
        return true;
    }
    return false;
}
