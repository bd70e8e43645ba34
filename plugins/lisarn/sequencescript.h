#pragma once

#include "sequencedata.h"

#include <QList>
#include <QStringList>

// The lines one step of a generated sequence script takes.
struct tSequenceStepScript
{
    int firstLine = 0;     // index of the step's "# Step:" line in the script
    QStringList callLines; // its line in the call section
    QStringList stepLines; // its subroutine, 11 lines
};

// Turns a sequence into the text of an ordinary script: an init section, a loop calling every
// step as a subroutine, and the steps. Keeps the step table of the last generation, from which
// the running line's step is found.
class SequenceScriptGenerator
{
public:
    static constexpr int StepLineCount = 11;

    // stepIndex -1 builds the whole sequence, looping loopCount times (infinity: endless);
    // stepIndex >= 0 builds a script that runs that one step once.
    void generateScript(const tSequenceData& sequence, double loopCount, int stepIndex);
    static QStringList generateStepScript(int stepIndex, const tStepDataEntry& step);
    static QStringList generateCallScript(int line, bool commentedOut);

    const QStringList& script() const { return m_sequenceScript; }
    const QList<tSequenceStepScript>& stepScripts() const { return m_stepScripts; }

private:
    QStringList m_sequenceScript;
    QList<tSequenceStepScript> m_stepScripts;
};
