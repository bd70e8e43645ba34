// FEYROModuleExt: upload of a user-defined wavelength-modulation waveform, block by block, each
// block confirmed by reading it back.
#include "feyromoduleext.h"

#include "applog.h"
#include "kvhandler.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {

// 18 blocks of 120 samples give 2160 places, enough for the 2048-sample cap; with a full waveform,
// block 17 carries samples 2040 to 2047 and is zero after them.
constexpr int kMaxSamples = 2048;
constexpr int kBlockSamples = 120;
constexpr int kBlocks = 18;

} // namespace

void FEYROModuleExt::wavelengthModulationCustomDataChanged(int size, short* data)
{
    // One upload at a time: the buffer belongs to the upload under way.
    if (m_uploading) {
        reportUpload(false, tr("Waveform upload refused: an upload is under way."));
        return;
    }
    // A negative size counts as zero; a size of 3000 keeps 2048 samples and adds the message
    // below.
    const int received = qMax(0, size);
    const int count = qMin(received, kMaxSamples);
    if (received > kMaxSamples)
        extAddMessage(tr("Waveform cut to %1 of %2 samples.").arg(kMaxSamples).arg(received));
    m_wavelengthPatternSize = qint16(count);
    // Clearing first stops samples of an earlier, longer waveform from surviving past count.
    // m_wavelengthPattern must hold at least count entries for the copy.
    m_wavelengthPattern.fill(0);
    // A null data pointer leaves the buffer all zeros, while count is still uploaded as the size.
    for (int i = 0; i < count && data; ++i)
        m_wavelengthPattern[i] = data[i];
    // The result is not used; uploadPattern reports both success and failure itself.
    uploadPattern(0x90, 0x91, count, m_wavelengthPattern.constData());
}

void FEYROModuleExt::amplitudeModulationCustomDataChanged(int, short*) {}

// True only if a handler exists, the write-read succeeds, and at least four bytes come back
// holding the same value.
bool FEYROModuleExt::writeReadInt32(quint8 id, int value)
{
    QByteArray data;
    KVHandler::SetInt32(data, quint32(value), 0);
    QByteArray back;
    return extKVHandler
        && extKVHandler->registerWriteRead(extKVController, busAddress(), id, data, &back) == RegSetSuccessful
        && back.size() >= 4 && int(KVHandler::GetInt32(back, 0)) == value;
}

// Both sides are compared as qint16, so 0xFFFF written and -1 read back count as equal.
bool FEYROModuleExt::writeReadInt16(quint8 id, quint16 value)
{
    QByteArray data;
    KVHandler::SetInt16(data, value, 0);
    QByteArray back;
    return extKVHandler
        && extKVHandler->registerWriteRead(extKVController, busAddress(), id, data, &back) == RegSetSuccessful
        && back.size() >= 2 && qint16(KVHandler::GetInt16(back, 0)) == qint16(value);
}

void FEYROModuleExt::reportUpload(bool succeeded, const QString& text)
{
    extAddMessage(text);
    _AppLog::GetInstance()->WriteLogLine(text);
    emit uploadFinished(succeeded, text);
}

bool FEYROModuleExt::uploadPattern(quint8 dataRegister, quint8 sizeRegister, int count, const qint16* samples)
{
    m_uploading = true;
    // The pauses below run a nested event loop in which this object can be deleted; the QPointer
    // lets stillWanted and fail detect that.
    QPointer<FEYROModuleExt> self(this);
    const auto stillWanted = [&self] {
        return self && self->extStarted && self->m_mode == DevModeNormal && self->m_device;
    };
    // If the object is gone, fail returns at once without touching members. Otherwise it clears
    // m_uploading, so every failure path leaves the flag reset.
    const auto fail = [&](int block, const QString& cause) {
        if (!self)
            return false;
        m_uploading = false;
        reportUpload(false, tr("Waveform upload failed at block %1: %2").arg(block).arg(cause));
        emit uploadFailed(block, cause);
        return false;
    };
    for (int block = 0; block < kBlocks; ++block) {
        if (!stillWanted())
            return fail(block, tr("the module is no longer in operation"));
        // The block index must read back equal. writeReadInt32 also returns false on a null
        // extKVHandler, so the direct call below runs only with a handler.
        if (!writeReadInt32(0x8F, block))
            return fail(block, tr("block index not confirmed"));
        // Each block is 240 bytes, zero-padded. With count 300, block 2 puts samples 240 to 299
        // into its first 60 places, and blocks 3 to 17 go out all zeros.
        QByteArray data(kBlockSamples * 2, '\0');
        for (int i = block * kBlockSamples; i < count && i < (block + 1) * kBlockSamples; ++i)
            KVHandler::SetInt16(data, quint16(samples[i]), 2 * (i - block * kBlockSamples));
        QByteArray back;
        const RegSetStatusTypes status =
            extKVHandler->registerWriteRead(extKVController, busAddress(), dataRegister, data, &back);
        if (status != RegSetSuccessful)
            return fail(block, KVHandler::GetStatusMessage(status));
        if (back != data)
            return fail(block, tr("data read back differs"));
        // The module stores the block meanwhile; the window stays responsive. The pause sleeps in
        // an event loop of its own rather than spinning on processEvents for its whole length.
        if (m_uploadPauseMs > 0) {
            QEventLoop pause;
            QTimer::singleShot(m_uploadPauseMs, &pause, &QEventLoop::quit);
            pause.exec();
        }
    }
    if (!stillWanted())
        return fail(kBlocks, tr("the module is no longer in operation"));
    // After the last block the size register gets count halved and rounded down: 2048 gives 1024,
    // 301 gives 150.
    if (!writeReadInt16(sizeRegister, quint16(count / 2)))
        return fail(kBlocks, tr("size not confirmed"));
    // The flag is cleared before reporting, so a slot reacting to uploadFinished can start the
    // next upload.
    m_uploading = false;
    reportUpload(true, tr("Waveform uploaded: %1 samples.").arg(count));
    return true;
}
