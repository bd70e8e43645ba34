#pragma once

#include "pellix_global.h"

#include <QtWidgets/QLabel>

// Label-sized cell painting one segment of line work: a straight piece, a corner or a junction.
class PELLIX_EXPORT GridLineNG : public QLabel
{
    Q_OBJECT

public:
    enum tLineType {
        CornerTopRight = 0,
        CornerRightBottom = 1,
        HorizontalBranchUp = 2,
        HorizontalBranchDown = 3,
        CornerLeftTop = 4,
        CornerLeftBottom = 5,
        Horizontal = 6,
        VerticalUpperHalf = 7,
        VerticalLowerHalf = 8,
        HorizontalBranchUpLeftEdge = 9,
        HorizontalBranchDownLeftEdge = 10,
        HorizontalBranchUpRightEdge = 11,
        HorizontalBranchDownRightEdge = 12,
        VerticalLeftEdge = 13,
        VerticalRightEdge = 14,
        Vertical = 15,
        VerticalBranchLeft = 16,
        VerticalBranchRight = 17,
        Cross = 18
    };
    Q_ENUM(tLineType)

    explicit GridLineNG(GridLineNG::tLineType type, QWidget* parent = nullptr);
    ~GridLineNG() override;

    tLineType lineType() const { return m_type; }
    void changeLineType(GridLineNG::tLineType type);
    // The lines of the type in a cell of the given size, as painted.
    static QVector<QLine> linesFor(int type, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    tLineType m_type;
};
