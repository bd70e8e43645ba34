#pragma once

#include "dravik_global.h"

#include <QHeaderView>
#include <QMap>
#include <QPointer>

// The horizontal header of status-type device views: clickable sections, and room for one
// widget per section. The header owns the widgets it keeps; it does not place them.
class DRAVIK_EXPORT DHTreeHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit DHTreeHeaderView(QWidget* parent = nullptr);
    ~DHTreeHeaderView() override;

    // Keeps widget for section; a widget kept before for that section is deleted later.
    void setHeaderWidget(int section, QWidget* widget);
    QWidget* headerWidget(int section) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The header's children; guarded, since an owner may still delete one.
    QMap<int, QPointer<QWidget>> headerWidgets;
};
