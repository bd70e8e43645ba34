#pragma once

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class QCheckBox;
class QVBoxLayout;

// A small companion panel of the style designer: switches one target widget on and off and sets
// its dynamic style properties from combo boxes, one per property.
class StyleController : public QWidget
{
    Q_OBJECT

public:
    StyleController(QWidget* target, QWidget* parent = nullptr);
    ~StyleController() override;

    // One row: a label with the property name and a combo box of its values.
    void addStyleCombo(QString name, QStringList values);

public slots:
    void currentStyleChanged(QString text);
    void enableStateChanged(int state);

private:
    QPointer<QWidget> m_target;
    QVBoxLayout* m_layout = nullptr;
    QCheckBox* m_enableBox = nullptr;
};
