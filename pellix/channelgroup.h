#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class Channel;

// Eight Channel cells in two rows of four; the cells' signals pass straight through. A
// channel number outside 0..7 reads as a disabled, empty channel and is ignored by the slots.
class PELLIX_EXPORT ChannelGroup : public QWidget
{
    Q_OBJECT

public:
    explicit ChannelGroup(QWidget* parent = nullptr);

    bool channelEnabled(int n) const;
    double channelWavelength(int n) const;
    int channelPower(int n) const;

public slots:
    void setChannel(int n, double wavelength, int power);
    void enableChannel(int n, bool enable);
    void setChannelChecked(int n, bool checked);
    void setChannelPower(int n, int power);
    void setChannelWavelength(int n, double wavelength);

signals:
    void enableChanged(int channel, bool enabled);
    void setClicked(int channel, bool checked);
    void channelChanged(int channel, double wavelength, int power);

private:
    Channel* cell(int n) const;

    QList<Channel*> m_channels;
};
