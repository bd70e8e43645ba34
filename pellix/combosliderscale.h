#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class ComboSliderUnit;

// One scale of a combo slider (for example power or current) with its units in adding order.
// The scale does not delete its units.
class PELLIX_EXPORT ComboSliderScale : public QObject
{
    Q_OBJECT

public:
    explicit ComboSliderScale(QString title, QObject* parent = nullptr);
    ~ComboSliderScale() override;

    QString title() const { return m_title; }
    void setTitle(QString title) { m_title = title; }
    int unitCount() const { return m_units.size(); }
    QStringList unitTexts() const;
    // Null for an index outside the units.
    ComboSliderUnit* unit(int i) const;
    // The unit gets the scale's parent as its parent and is appended.
    void addUnit(ComboSliderUnit* unit);
    void removeLastUnit();
    void setUnitRange(int i, double min, double max);

private:
    QString m_title;
    QList<ComboSliderUnit*> m_units;
};
