#pragma once

#include "pellix_global.h"
#include "wavelengthspectrum.h"

#include <QtCore/QList>
#include <QtCore/QRect>

// A spectrum band with up to eight numbered channel markers at (wavelength, power). Dragging
// a marker reports every move (channelChanged) and the release (channelSaved); the owner sets
// the markers, an overdrive notice and a power curve.
class PELLIX_EXPORT WavelengthSelector : public WavelengthSpectrum
{
    Q_OBJECT

public:
    WavelengthSelector(int margin, QWidget* parent = nullptr);

    void setPowerRange(int min, int max) override;
    void setWavelengthRange(int min, int max) override;

    // Whether p lies strictly inside the channel's marker of the last paint; false for a
    // channel outside 0..7.
    bool isAboveChannel(int channel, QPoint p) const;

    // Read back a channel's state (0..7; another number gives the defaults).
    double channelWavelength(int channel) const;
    double channelPower(int channel) const;
    bool channelEnabled(int channel) const;
    QList<int> curveData() const { return m_curveValues; }
    int curveStartWavelength() const { return m_curveStart; }

public slots:
    void setChannel(int channel, double wavelength, int power);
    void setChannelPower(int channel, int power);
    void setChannelWavelength(int channel, double wavelength);
    void enableChannel(int channel, bool enable);
    void setCurveData(int startWavelength, QList<int> dataList);
    void setCurveVisibility(bool visible);
    void setOverdriveVisibility(bool visible);

signals:
    void channelChanged(int channel, double wavelength, int power);
    void channelSaved(int channel, double wavelength, int power);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ChannelRecord
    {
        QRect marker;
        double power = 0.0;
        double wavelength = 500.0;
        bool enabled = false;
    };

    static bool validChannel(int channel) { return channel >= 0 && channel < 8; }
    double clampWavelength(double wavelength) const;
    double clampPower(double power) const;
    void drawOverdrive(QPainter* painter);
    void drawChannels(QPainter* painter);
    // The power curve, drawn under the markers while the curve is visible.
    void drawCurve(QPainter* painter);

    QList<ChannelRecord> m_channels;
    int m_selected = -1;
    int m_dragOffsetX = 0;
    int m_dragOffsetY = 0;
    int m_curveStart = 0;
    QList<int> m_curveValues;
    bool m_curveVisible = false;
    bool m_overdriveVisible = false;
};
