#pragma once

#include "pellix_global.h"

#include <QFrame>

// Fixed-size bar of six segments (red .. dark green) that lights the one segment whose range,
// given by five ascending thresholds, holds the quality value.
class PELLIX_EXPORT QualityIndicator : public QFrame
{
    Q_OBJECT

public:
    explicit QualityIndicator(QWidget* parent = nullptr);

    double qualityValue() const { return m_quality; }

public slots:
    void setQualityValue(double quality);
    void setQualityRanges(double startOrange, double startYellow, double startLightGreen,
                          double startGreen, double startDarkGreen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool segmentLit(int segment) const;

    int m_marginLeft = 5;
    int m_marginTop = 5;
    double m_quality = 70.0;
    double m_thresholds[5] = {65.0, 70.0, 75.0, 80.0, 85.0};
    quint32 m_outlineColor = 0xFF5E5E5Eu;
    quint32 m_segmentColors[6] = {0xFFC00000u, 0xFFF58B2Eu, 0xFFFFFF00u,
                                  0xFF40FF40u, 0xFF00C000u, 0xFF008000u};
};
