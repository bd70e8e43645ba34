/*
 * Creates eight Channel cells, forwards their signals unchanged, and lets callers reach a cell by
 * its index. Every accessor and slot goes through cell(), which gives null for an index outside
 * 0..7.
 */
#include "channelgroup.h"

#include "channel.h"

#include <QtWidgets/QGridLayout>

ChannelGroup::ChannelGroup(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);
    for (int i = 0; i < 8; ++i) {
        auto* channel = new Channel(i, this);
        // Signal-to-signal connections pass on each cell's own index, the one given to its
        // constructor.
        connect(channel, &Channel::enableChanged, this, &ChannelGroup::enableChanged);
        connect(channel, &Channel::setClicked, this, &ChannelGroup::setClicked);
        connect(channel, &Channel::channelChanged, this, &ChannelGroup::channelChanged);
        // Fills the grid row by row, so channel 5 lands in row 1, column 1.
        layout->addWidget(channel, i / 4, i % 4);
        m_channels.append(channel);
    }
}

Channel* ChannelGroup::cell(int n) const
{
    return (n >= 0 && n < m_channels.size()) ? m_channels.at(n) : nullptr;
}

bool ChannelGroup::channelEnabled(int n) const
{
    const Channel* c = cell(n);
    // A missing cell reads as disabled, just as the other getters give zero for it.
    return c && c->enabled();
}

double ChannelGroup::channelWavelength(int n) const
{
    const Channel* c = cell(n);
    return c ? c->wavelength() : 0.0;
}

int ChannelGroup::channelPower(int n) const
{
    const Channel* c = cell(n);
    return c ? c->power() : 0;
}

void ChannelGroup::setChannel(int n, double wavelength, int power)
{
    if (Channel* c = cell(n))
        c->setChannel(wavelength, power);
}

void ChannelGroup::enableChannel(int n, bool enable)
{
    if (Channel* c = cell(n))
        c->enableChannel(enable);
}

void ChannelGroup::setChannelChecked(int n, bool checked)
{
    if (Channel* c = cell(n))
        c->setChannelChecked(checked);
}

void ChannelGroup::setChannelPower(int n, int power)
{
    if (Channel* c = cell(n))
        c->setChannelPower(power);
}

void ChannelGroup::setChannelWavelength(int n, double wavelength)
{
    if (Channel* c = cell(n))
        c->setChannelWavelength(wavelength);
}
