/*
 * Each slot stores its value in the panel's member first and only then emits, so a receiver that
 * reads the panel back sees the new value.
 */
#include "harmonicsrelaypanel.h"

// The constructor is protected, so only subclasses build this panel.
HarmonicsRelayPanel::HarmonicsRelayPanel(double setpointMax, QWidget* parent)
    : LaserOperatingPanel(setpointMax, parent)
{
}

void HarmonicsRelayPanel::slotDWLSSetpointsChanged(double setpointIR, double setpointSHG,
                                                   double setpointTHG, double setpointFHG)
{
    m_setpointIR = setpointIR;
    m_setpointSHG = setpointSHG;
    m_setpointTHG = setpointTHG;
    m_setpointFHG = setpointFHG;
    emit sigDWLSSetpointsChanged(m_setpointIR, m_setpointSHG, m_setpointTHG, m_setpointFHG);
}

void HarmonicsRelayPanel::slotDynamicWavelengthChanged(unsigned char wavelength)
{
    m_dynamicWavelength = wavelength;
    emit sigDynamicWavelengthChanged(m_dynamicWavelength);
}

void HarmonicsRelayPanel::slotWriteDWLSFeature(bool enabled)
{
    m_dwlsFeature = enabled;
    emit sigWriteDWLSFeature(enabled);
}

void HarmonicsRelayPanel::slotWriteDWLSSetpoints()
{
    // This signal carries no values of its own.
    emit sigWriteDWLSSetpoints();
}

void HarmonicsRelayPanel::slotWriteDynamicWavelength(unsigned char wavelength)
{
    m_dynamicWavelength = wavelength;
    emit sigWriteDynamicWavelength(wavelength);
}

void HarmonicsRelayPanel::slotWriteLaserPowerSetpoint(double setpoint)
{
    // m_setpoint and this signal are inherited from LaserOperatingPanel.
    m_setpoint = setpoint;
    emit sigWriteLaserPowerSetpoint(setpoint);
}
