#pragma once

#include <QList>
#include <QtGlobal>

// The delay registers of the pulsed-laser main boards (0x8B family): 0x3A holds the NIM-1 delay
// code, 0x39 one word with the NIM-2 delay code in bits 0-9 and, in its low byte, the sync delay
// in steps of 250 ps. The two settings of 0x39 overlap: writing NIM 2 replaces the whole word
// (the sync delay follows its low byte), writing the sync delay keeps bits 8 and 9 (the NIM-2
// delay follows). The NIM codes are TalvexRegisterCodec's bit masks.
namespace NimSyncWord {

constexpr int SyncStepPs = 250;

// The NIM delay of a code, in ps (bits 10-15 ignored).
double nimDelay(quint16 code);
// The code whose steps come nearest to the delay.
quint16 nimCode(double delayPs);
// The sync delay of a 0x39 word, in ps.
double syncDelay(quint16 word);
// The word with its low byte replaced by the sync delay's step count (truncated; the count's
// low 8 bits) and bits 8 and 9 kept.
quint16 withSyncDelay(quint16 word, double delayPs);
// The 256 sync delays 0 to 63750 ps, the step list of a sync-delay slider.
QList<double> syncDelaySteps();

} // namespace NimSyncWord
