#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One step of a sequence of the sequence builder: the filter setting, the exposure and when the
// step runs.
struct tStepDataEntry
{
    QString title;
    int runCondition = 0;   // 0 Always, 1 Disabled, 2 Delay, 3 Dialog, 4..7 external trigger
    double runDelay = 1.0;  // s, waited before the step for the condition Delay
    double wavelength = 0.0;
    double bandwidth = 0.0;
    double power = 0.0;
    double exposureTime = 0.0;

    // Writes the seven keys of the step's JSON object, the numbers rounded to the decimals of
    // the builder's editors (1, 1, 1, 6 and 3).
    void toJson(QJsonObject& object) const;
    // Takes every key the object holds; a value of the wrong type gives an empty title or 0.
    // Missing keys leave their fields unchanged.
    void fromJson(const QJsonObject& object);

    bool operator==(const tStepDataEntry& other) const;
};

using tSequenceStepDataList = QList<tStepDataEntry>;

// A whole sequence; the loop count is infinite for an endless sequence.
struct tSequenceData
{
    QString title;
    QString author;
    QString lastEdited;
    double loopCount = 1.0;
    tSequenceStepDataList steps;
};

Q_DECLARE_METATYPE(tStepDataEntry)
Q_DECLARE_METATYPE(tSequenceStepDataList)
Q_DECLARE_METATYPE(tSequenceData)
