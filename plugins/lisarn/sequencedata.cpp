/*
 * Converts a sequence step to and from its JSON object. Numbers are written rounded to the
 * editors' decimals by a round trip through C-locale text. Reading accepts only JSON numbers for
 * the numeric fields, and only whole values within the int range for the run condition.
 */
#include "sequencedata.h"

#include <QJsonValue>
#include <QLocale>

namespace {

// The double nearest to the value written with that many decimals.
double roundedTo(double value, int decimals)
{
    // The C locale fixes '.' as the decimal point on both sides; for example 2.46 with one decimal
    // becomes "2.5" and then 2.5.
    return QLocale::c().toDouble(QLocale::c().toString(value, 'f', decimals));
}

int wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // Rejects values outside int and values with a fraction. The qint64 round trip detects a
    // fraction: 2.5 becomes 2, fails the comparison and yields 0.
    if (number < -2147483648.0 || number > 2147483647.0 || number != static_cast<double>(static_cast<qint64>(number)))
        return 0;
    return static_cast<int>(number);
}

} // namespace

void tStepDataEntry::toJson(QJsonObject& object) const
{
    object.insert(QStringLiteral("Title"), title);
    object.insert(QStringLiteral("RunCondition"), runCondition);
    object.insert(QStringLiteral("RunDelay"), roundedTo(runDelay, 1));
    object.insert(QStringLiteral("Wavelength"), roundedTo(wavelength, 1));
    object.insert(QStringLiteral("Bandwidth"), roundedTo(bandwidth, 1));
    object.insert(QStringLiteral("Power"), roundedTo(power, 6));
    object.insert(QStringLiteral("ExposureTime"), roundedTo(exposureTime, 3));
}

void tStepDataEntry::fromJson(const QJsonObject& object)
{
    const auto number = [&object](const char* key, double* field) {
        const auto it = object.constFind(QLatin1String(key));
        if (it != object.constEnd())
            *field = it->isDouble() ? it->toDouble() : 0.0;
    };
    const auto titleIt = object.constFind(QLatin1String("Title"));
    if (titleIt != object.constEnd())
        title = titleIt->isString() ? titleIt->toString() : QString();
    const auto conditionIt = object.constFind(QLatin1String("RunCondition"));
    if (conditionIt != object.constEnd())
        runCondition = wholeNumber(*conditionIt);
    number("RunDelay", &runDelay);
    number("Wavelength", &wavelength);
    number("Bandwidth", &bandwidth);
    number("Power", &power);
    number("ExposureTime", &exposureTime);
}

bool tStepDataEntry::operator==(const tStepDataEntry& other) const
{
    // Doubles are compared exactly, so after a JSON round trip a step stays equal only if its
    // values had no more decimals than toJson keeps.
    return title == other.title && runCondition == other.runCondition && runDelay == other.runDelay
        && wavelength == other.wavelength && bandwidth == other.bandwidth && power == other.power
        && exposureTime == other.exposureTime;
}
