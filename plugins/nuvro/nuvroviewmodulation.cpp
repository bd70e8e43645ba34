// NuvroView: the two modulation pages.
#include "nuvroview.h"

#include <QWidget>

QWidget* NuvroView::createWavelengthModulationPage()
{
    return new QWidget;
}

QWidget* NuvroView::createAmplitudeModulationPage()
{
    return new QWidget;
}

void NuvroView::disableWavelengthModulationOffset(bool) {}
void NuvroView::disableWavelengthPhaseCompensation(bool) {}
void NuvroView::disableWavelengthModulationGain(bool) {}
void NuvroView::disableWavelengthModulationIntegrating(bool) {}
void NuvroView::setWavelengthModulationSource(int) {}
void NuvroView::setWavelengthModulationCoupling(int) {}
void NuvroView::setWavelengthModulationRange(int) {}
void NuvroView::setWavelengthModulationPhase(int) {}
void NuvroView::setWavelengthModulationSignalType(int) {}
void NuvroView::setWavelengthSignalOutput(int) {}
void NuvroView::setWavelengthModulationIntegratingInterval(double) {}
void NuvroView::setWavelengthModulationFrequency0(double) {}
void NuvroView::setWavelengthModulationFrequency1(double) {}
void NuvroView::setWavelengthModulationFrequencyRangeHz(double, double) {}
void NuvroView::setWavelengthModulationGainName(QString) {}
void NuvroView::setWavelengthModulationGain(double) {}
void NuvroView::setWavelengthModulationGainRange(double, double) {}
void NuvroView::setWavelengthModulationLevel(double) {}
void NuvroView::setWavelengthModulationLevelRange(double, double) {}
void NuvroView::setWavelengthModulationOffset(double) {}
void NuvroView::setWavelengthModulationOffsetRange(double, double) {}
void NuvroView::newWavelengthModulationSource(int) {}
void NuvroView::setAmplitudeModulationSource(int) {}
void NuvroView::setAmplitudeModulationType(int) {}
void NuvroView::setAmplitudeModulationFrequency0(double) {}
void NuvroView::setAmplitudeModulationFrequency1(double) {}
void NuvroView::setAmplitudeModulationFrequencyRangeHz(double, double) {}
void NuvroView::setAmplitudeModulationDepth(double) {}
void NuvroView::setAmplitudeModulationDepthRange(double, double) {}
void NuvroView::newAmplitudeModulationSource(int) {}
