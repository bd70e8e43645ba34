/*
 * Parses and orders firmware version texts such as 2.15, 2.0A or 2.05-1234. versionPattern finds
 * the version and build at the start of a text, and split hands them out. assign turns them into
 * numbers through parseNumbers, which versionNumber uses as well. compare orders valid versions by
 * major, minor and build number. listsBefore breaks ties between equal numbers by the text, so
 * list order is stable.
 */
#include "firmwareversion.h"

#include <QRegularExpression>

#include <limits>

namespace {

// "major.minor" with an optional build, anchored at the start; the version ends at the end of
// the text or at a blank.
const QRegularExpression& versionPattern()
{
    // Built once on first use and shared by every later call. The minor part may hold hex letters,
    // so "2.0A" matches with version "2.0A". A build may not hold a "-", so "3.01-7-x" does not
    // match at all.
    static const QRegularExpression pattern(
        QStringLiteral("^(?<version>\\d+\\.[0-9a-fA-F]+)(-(?<build>[a-zA-Z0-9,\\[\\]]+)){0,1}(\\s|$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The two numbers of "major.minor"; false when the text is not of that form or a part does not
// fit 32 bits.
bool parseNumbers(const QString& versionText, quint32& major, quint32& minor)
{
    const int dot = versionText.indexOf(QLatin1Char('.'));
    // No dot, a leading dot (".5") or a trailing dot ("2.") is rejected. With more than one dot
    // the minor text holds a dot, and neither conversion below accepts it.
    if (dot <= 0 || dot == versionText.size() - 1)
        return false;
    const QString majorText = versionText.left(dot);
    const QString minorText = versionText.mid(dot + 1);
    // Digits only, so a major such as "+2" or " 2", which toUInt could accept, is rejected. A
    // major too large for 32 bits fails in toUInt.
    for (const QChar c : majorText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    major = majorText.toUInt(&ok, 10);
    if (!ok)
        return false;
    // Decimal first, so "10" is 10, not 16. Only a minor that is not decimal, such as "0A", is
    // read as hexadecimal, giving 10.
    minor = minorText.toUInt(&ok, 10);
    if (!ok) {
        // Only plain hexadecimal digits; toUInt would also take a "0x" prefix or blanks.
        for (const QChar c : minorText) {
            if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
                return false;
        }
        minor = minorText.toUInt(&ok, 16);
    }
    return ok;
}

} // namespace

FirmwareVersion::FirmwareVersion(const QString& text)
{
    QString version;
    QString build;
    // When split fails the default members remain, so the version is invalid.
    if (split(text, version, build))
        assign(version, build);
}

FirmwareVersion FirmwareVersion::fromDetails(const tFirmwareDetails& details)
{
    FirmwareVersion v;
    v.assign(details.versionText, details.buildText);
    return v;
}

QString FirmwareVersion::fullVersionText(const tFirmwareDetails& details)
{
    return fullVersionText(details.versionText, details.buildText);
}

QString FirmwareVersion::fullVersionText(const QString& versionText, const QString& build)
{
    if (build.isEmpty())
        return versionText;
    return versionText + QLatin1Char('-') + build;
}

bool FirmwareVersion::split(const QString& text, QString& version, QString& build)
{
    // Cleared first so that a failed match leaves both outputs empty instead of holding the
    // caller's old text.
    version = QLatin1String("");
    build = QLatin1String("");
    const QRegularExpressionMatch m = versionPattern().match(text);
    if (!m.hasMatch())
        return false;
    version = m.captured(QStringLiteral("version"));
    build = m.captured(QStringLiteral("build"));
    // An absent build group captures a null string; it is turned into an empty one.
    if (build.isNull())
        build = QLatin1String("");
    return true;
}

quint16 FirmwareVersion::versionNumber(const QString& versionText)
{
    quint32 major = 0;
    quint32 minor = 0;
    if (!parseNumbers(versionText, major, minor))
        return 0;
    // Computed in 64 bits so a large major cannot wrap: 2.15 gives 215, 2.0A gives 210, and 700.00
    // gives 70000, which is cut to 65535.
    const quint64 number = quint64(major) * 100u + minor;
    return quint16(qMin<quint64>(number, std::numeric_limits<quint16>::max()));
}

void FirmwareVersion::assign(const QString& version, const QString& build)
{
    quint32 major = 0;
    quint32 minor = 0;
    // On failure nothing is set, so an object built from bad version text stays invalid with empty
    // texts.
    if (!parseNumbers(version, major, minor))
        return;
    m_valid = true;
    m_major = major;
    m_minor = minor;
    m_version = version;
    m_build = build;
    bool ok = false;
    // An empty build gives 0. So does any build with a non-digit ("12a") or one too large for 64
    // bits, since ok stays false in both cases.
    bool digitsOnly = !build.isEmpty();
    for (const QChar c : build)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const quint64 number = digitsOnly ? build.toULongLong(&ok, 10) : 0;
    m_buildNumber = ok ? number : 0;
}

QString FirmwareVersion::text() const
{
    return m_valid ? fullVersionText(m_version, m_build) : QString();
}

int FirmwareVersion::compare(const FirmwareVersion& other) const
{
    // Two invalid versions compare equal; an invalid one is older than any valid one.
    if (m_valid != other.m_valid)
        return m_valid ? 1 : -1;
    if (!m_valid)
        return 0;
    if (m_major != other.m_major)
        return m_major < other.m_major ? -1 : 1;
    if (m_minor != other.m_minor)
        return m_minor < other.m_minor ? -1 : 1;
    if (m_buildNumber != other.m_buildNumber)
        return m_buildNumber < other.m_buildNumber ? -1 : 1;
    return 0;
}

bool FirmwareVersion::listsBefore(const FirmwareVersion& a, const FirmwareVersion& b)
{
    const int byNumber = a.compare(b);
    if (byNumber != 0)
        return byNumber < 0;
    // Equal numbers with different texts: "2.10" and "2.0A" both have minor 10, and the text puts
    // "2.0A" first. "2.0a" and "2.0A" tie when case is ignored and fall to the exact compare,
    // which puts the upper-case "A" first.
    const QString ta = a.text();
    const QString tb = b.text();
    const int byText = QString::compare(ta, tb, Qt::CaseInsensitive);
    if (byText != 0)
        return byText < 0;
    return ta < tb;
}
