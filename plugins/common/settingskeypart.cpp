/*
 * Returns plain text unchanged, and percent-encodes any text that holds a slash or a backslash.
 */
#include "settingskeypart.h"

#include <QUrl>

QString settingsKeyPart(const QString& text)
{
    if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')))
        return text;
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
