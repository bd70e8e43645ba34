#pragma once

#include "addressfield.h"
#include "comboboxng.h"
#include "laserethernetpage.h"
#include "lineedit.h"
#include "lineeditnumber.h"

#include <QObject>
#include <QString>

#include <cmath>

// A view's relays of its saved Ethernet entries into its own signals. The fields have refused
// what does not fit (AddressField), so only whole addresses and ports arrive from them; a value
// handed to a relay otherwise that does not fit is dropped, never cut to its low bits.
namespace EthernetRelays {

// A saved address text as the signal's four bytes, first number first.
template <typename View>
void address(View* view, void (View::*signal)(uchar, uchar, uchar, uchar), const QString& text)
{
    quint8 bytes[4];
    if (AddressField::ipv4Bytes(text, bytes))
        emit (view->*signal)(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// A port field's saved number (LineEditNumber::numberSaved), its fraction cut off; one with a
// sign or above 65535 is no port, as its text is none.
template <typename View>
void port(View* view, void (View::*signal)(ushort), double number)
{
    if (!std::signbit(number) && number < 65536.0)
        emit (view->*signal)(ushort(number));
}

// Wires the shared Ethernet page, which has no signals of its own, to the view's slots: the
// assignment chooser's index (currentIndexChanged, which the page's own setting of the entry does
// not emit) to one taking it, the host-name and address fields' saved text (textSaved) and the
// port field's saved number (numberSaved) to theirs. Every view that holds the page is wired
// here, so an entry is parsed once, by the view's slot.
template <typename View>
void connectPage(LaserEthernetPage* page, View* view, void (View::*ipAssignment)(int),
                 void (View::*hostname)(QString), void (View::*systemIp)(QString), void (View::*systemPort)(double),
                 void (View::*subnetIp)(QString), void (View::*gatewayIp)(QString))
{
    QObject::connect(page->ipAssignmentCombo(), QOverload<int>::of(&QComboBox::currentIndexChanged), view,
                     ipAssignment);
    QObject::connect(page->hostnameEdit(), &LineEdit::textSaved, view, hostname);
    QObject::connect(page->systemIpEdit(), &LineEdit::textSaved, view, systemIp);
    QObject::connect(page->systemPortEdit(), &LineEditNumber::numberSaved, view, systemPort);
    QObject::connect(page->subnetIpEdit(), &LineEdit::textSaved, view, subnetIp);
    QObject::connect(page->gatewayIpEdit(), &LineEdit::textSaved, view, gatewayIp);
}

} // namespace EthernetRelays
