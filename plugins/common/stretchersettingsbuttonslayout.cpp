/*
 * A three-column grid for settings groups. addGroup only records a group, and arrange() places
 * every recorded group from row 0. addRowWidget then appends full-width rows below, from m_row, so
 * it belongs after arrange().
 */
#include "stretchersettingsbuttonslayout.h"

#include "stretchersettingsbutton.h"
#include "stretchersettingsbuttonsgroup.h"

StretcherSettingsButtonsLayout::StretcherSettingsButtonsLayout()
    : QGridLayout()
{
}

StretcherSettingsButtonsGroup* StretcherSettingsButtonsLayout::addGroup(const QString& title, const QString& prefix)
{
    auto* group = new StretcherSettingsButtonsGroup(title, prefix);
    m_groups.append(group);
    return group;
}

StretcherSettingsButtonsLayout* StretcherSettingsButtonsLayout::arrange()
{
    // Left, centre and right alignment for columns 0, 1 and 2.
    static const Qt::Alignment columnAlignment[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // arrange() always restarts from row 0.
    m_row = 0;
    for (StretcherSettingsButtonsGroup* group : qAsConst(m_groups)) {
        addWidget(group, m_row, 0, 1, 3, Qt::AlignCenter);
        ++m_row;
        int column = 0;
        for (StretcherSettingsButton* button : group->buttons()) {
            addWidget(button, m_row, column, columnAlignment[column]);
            // Example: 7 buttons after a title on row 0 fill rows 1 and 2 and put the seventh on
            // row 3, column 0; column ends at 1, so m_row moves to 4.
            if (++column == 3) {
                column = 0;
                ++m_row;
            }
        }
        // A partly filled last row still closes; a full one already advanced m_row.
        if (column != 0)
            ++m_row;
    }
    return this;
}

StretcherSettingsButtonsLayout* StretcherSettingsButtonsLayout::addRowWidget(QWidget* widget)
{
    // Spans all three columns, centred.
    addWidget(widget, m_row, 0, 1, 3, Qt::AlignCenter);
    ++m_row;
    return this;
}

void StretcherSettingsButtonsLayout::setButtonsDisabled(bool disabled)
{
    for (StretcherSettingsButtonsGroup* group : qAsConst(m_groups))
        group->setButtonsDisabled(disabled);
}
