#pragma once

#include "simbootloaderdevice.h"

#include <QByteArray>

// A module of the PIC bootloader family (module types 0x20 to 0x2F). The entry word in upper
// case, written to 0x63, switches it into its bootloader; the command 0x00 0xBB written to 0x68
// then erases the application and readies it for records (status StatusReady; before the
// command it reports StatusIdle). The entry word in lower case leaves the bootloader again, as
// a restart does. Outside the bootloader 0x63 and 0x68 are the ordinary access-code and speed
// registers, and the module type register answers the type byte followed by the module's bus
// address, as these modules do.
class SimPicBootloader : public SimBootloaderDevice
{
public:
    static constexpr quint8 EntryRegister = 0x63;
    static constexpr quint8 CommandRegister = 0x68;
    static QByteArray defaultEntryWord(); // "KELVBOOT"
    static QByteArray commandBytes();     // 0x00 0xBB

    SimPicBootloader(quint8 address, quint16 moduleType);
    ~SimPicBootloader() override;

    // The word in either case; stored in upper case.
    void setEntryWord(const QByteArray& word);
    QByteArray entryWord() const;

    // How often the upper-case word entered the bootloader, and how often the lower-case word
    // was written.
    int entries() const;
    int exits() const;

protected:
    bool handleFamilyRequest(const SimRequest& request, SimReply* reply) override;

private:
    mutable QMutex m_picMutex;
    QByteArray m_entryWord;
    int m_entries = 0;
    int m_exits = 0;
};
