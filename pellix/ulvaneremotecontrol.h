#pragma once

#include "pellix_global.h"
#include "harmonicsrelaypanel.h"

// Operating panel of the Ulvane pulsed laser. Its four lamp buttons follow the laser's state
// machine as reported by the laser's extension; clicks become requests to that extension.
// The panel also stores the laser's values for the harmonic modules' extension and relays
// that extension's write requests (slotWrite… in, sigWrite… out).
class PELLIX_EXPORT UlvaneRemoteControl : public HarmonicsRelayPanel
{
    Q_OBJECT

public:
    explicit UlvaneRemoteControl(QWidget* parent = nullptr);

    bool getEmission() const { return m_laserState == 6; }

public slots:
    // Device side.
    void slotFSMStateChanged(unsigned char state);

    // Request side.
    void laserOnClicked(bool on);

    void enableOutEnableButton(bool enable);

signals:
    void outEnableChanged(bool on);
    void laserOnChanged(bool on);
    void standbyChanged(bool on);
    void listenChanged(bool on);

private:
    StateButtons m_buttons;
    unsigned char m_laserState = 0;
};
