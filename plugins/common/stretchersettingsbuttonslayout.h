#pragma once

#include <QGridLayout>
#include <QList>

class StretcherSettingsButtonsGroup;

// Three-column grid of settings-slot groups: each group's title on a row of its own, then its
// buttons three to a row (hidden ones keep their cells); full-width rows may follow.
class StretcherSettingsButtonsLayout : public QGridLayout
{
    Q_OBJECT

public:
    StretcherSettingsButtonsLayout();

    StretcherSettingsButtonsGroup* addGroup(const QString& title, const QString& prefix);
    StretcherSettingsButtonsLayout* arrange();
    StretcherSettingsButtonsLayout* addRowWidget(QWidget* widget);
    void setButtonsDisabled(bool disabled);

    const QList<StretcherSettingsButtonsGroup*>& groups() const { return m_groups; }
    int nextRow() const { return m_row; }

private:
    QList<StretcherSettingsButtonsGroup*> m_groups;
    int m_row = 0;
};
