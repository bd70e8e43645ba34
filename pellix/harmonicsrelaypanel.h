#pragma once

#include "pellix_global.h"
#include "laseroperatingpanel.h"

// Operating panel through which the harmonic modules' extension also sets the laser's
// wavelength and power: on top of the common reports it stores the reported dynamic-wavelength
// selection and DWLS set-points, and it relays that extension's write requests to the laser's
// extension (slotWrite… in, sigWrite… out). A request stores its value but is not a report:
// it emits no change signal.
class PELLIX_EXPORT HarmonicsRelayPanel : public LaserOperatingPanel
{
    Q_OBJECT

public slots:
    // Device side.
    void slotDWLSSetpointsChanged(double setpointIR, double setpointSHG, double setpointTHG,
                                  double setpointFHG);
    void slotDynamicWavelengthChanged(unsigned char wavelength);

    // Request side.
    void slotWriteDWLSFeature(bool enabled);
    void slotWriteDWLSSetpoints();
    void slotWriteDynamicWavelength(unsigned char wavelength);
    void slotWriteLaserPowerSetpoint(double setpoint);

signals:
    void sigDWLSSetpointsChanged(double setpointIR, double setpointSHG, double setpointTHG,
                                 double setpointFHG);
    void sigDynamicWavelengthChanged(unsigned char wavelength);

    void sigWriteDWLSFeature(bool enabled);
    void sigWriteDWLSSetpoints();
    void sigWriteDynamicWavelength(unsigned char wavelength);

protected:
    HarmonicsRelayPanel(double setpointMax, QWidget* parent);
};
