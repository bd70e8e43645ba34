/*
 * Builds the pieces of a status column as widgets without a parent, for the caller to place. Each
 * piece is labelled through PageWidgets::typedLabel and given an object name for lookup.
 * addLampRow puts its caption and lamp straight into the given grid. systemInfoBlock builds its
 * own block, and it and addLampRow hand out the lamps and value labels so the view can update them
 * later.
 */
#include "statuscolumn.h"

#include "pagewidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace StatusColumn {

void showLamp(Indicator* lamp, Indicator::Color color, bool blink)
{
    lamp->setColor(color);
    // Each call sets both the colour and the blinking, so a lamp that stops blinking shows its new
    // colour at once.
    lamp->setBlink(blink, 500, Indicator::Grey);
}

Indicator* addLampRow(QGridLayout* grid, int row, const QString& caption, const char* name, int lampColumn,
                      int columnSpan)
{
    grid->addWidget(PageWidgets::typedLabel(caption, "panel-label"), row, 0);
    auto* lamp = new Indicator;
    lamp->setObjectName(QLatin1String(name));
    // The caption always takes column 0, and the lamp sits right-aligned within its span, starting
    // at lampColumn.
    grid->addWidget(lamp, row, lampColumn, 1, columnSpan, Qt::AlignRight);
    return lamp;
}

QLabel* statusTextLabel()
{
    QLabel* label = PageWidgets::typedLabel(QString(), "panel-text");
    label->setObjectName(QStringLiteral("statusText"));
    label->setWordWrap(true);
    // The fixed height keeps the rows below from moving when the text wraps onto more lines.
    label->setFixedHeight(50);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return label;
}

QWidget* systemInfoBlock(const QMargins& margins, int spacing, const QString& serialCaption,
                         const QString& firmwareCaption, QLabel** serialNumber, QLabel** firmwareVersion)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("systemInfo"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    layout->addWidget(PageWidgets::typedLabel(QStringLiteral("System info"), "panel-label"));
    // Each row holds a caption, a stretch, then the value, so the value sits at the right edge.
    // The value starts empty and is returned for the view to fill.
    const auto addRow = [layout](const QString& caption, const char* name) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(PageWidgets::typedLabel(caption, "panel-text"));
        row->addStretch();
        QLabel* value = PageWidgets::typedLabel(QString(), "panel-text");
        value->setObjectName(QLatin1String(name));
        row->addWidget(value, 0, Qt::AlignRight);
        layout->addLayout(row);
        return value;
    };
    *serialNumber = addRow(serialCaption, "serialNumber");
    *firmwareVersion = addRow(firmwareCaption, "firmwareVersion");
    return block;
}

} // namespace StatusColumn
