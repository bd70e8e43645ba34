/*
 * Reads parameter-set registers over the extension's port and turns a reply's bytes into a set,
 * checking the reply length first.
 */
#include "paramsetreader.h"

#include "dhextension.h"
#include "kvhandler.h"

bool ParamsetReader::decode(const QByteArray& data, tParamset* set, Length length)
{
    // A reply of the wrong length passes only with ShortReadsZero.
    if (length == Exact && data.size() != Size)
        return false;
    *set = KVHandler::GetParamset(data, 0);
    return true;
}

bool ParamsetReader::read(DHExtension* ext, quint8 address, quint8 id, tParamset* set, Length length)
{
    QByteArray data;
    // Without a handler the read counts as RegGetPortNotFound, so the message below covers that
    // case too.
    const RegGetStatusTypes status = ext->extKVHandler
        ? ext->extKVHandler->registerRead(ext->extKVController, address, id, &data)
        : RegGetPortNotFound;
    if (status == RegGetSuccessful && decode(data, set, length))
        return true;
    ext->extAddMessage(QStringLiteral("Error reading reg. 0x%1 - ")
                           .arg(QString::number(id, 16).rightJustified(2, QLatin1Char('0')).toUpper())
                       + KVHandler::GetStatusMessage(status));
    return false;
}
