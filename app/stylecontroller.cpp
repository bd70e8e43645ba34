/*
 * Builds a panel that drives one target widget. A checkbox enables or disables the target. Each
 * combo added by addStyleCombo sets a dynamic property of that name on the target, then polishes
 * the target again so that style-sheet rules on the property take effect. All combos share one
 * slot, which learns its property from the sending combo.
 */
#include "stylecontroller.h"

#include <QtCore/QDebug>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

StyleController::StyleController(QWidget* target, QWidget* parent)
    : QWidget(parent)
    , m_target(target)
{
    m_layout = new QVBoxLayout(this);
    m_enableBox = new QCheckBox(QStringLiteral("Enable"), this);
    m_enableBox->setChecked(true);
    m_layout->addWidget(m_enableBox);
    connect(m_enableBox, SIGNAL(stateChanged(int)), this, SLOT(enableStateChanged(int)));
}

StyleController::~StyleController() = default;

void StyleController::addStyleCombo(QString name, QStringList values)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(name, this);
    auto* combo = new QComboBox(this);
    combo->addItems(values);
    // The shared slot reads this back to know which target property this combo sets.
    combo->setProperty("name", name);
    row->addWidget(label);
    row->addWidget(combo);
    m_layout->addLayout(row);
    connect(combo, SIGNAL(currentTextChanged(QString)), this, SLOT(currentStyleChanged(QString)));
}

void StyleController::enableStateChanged(int state)
{
    // A partially checked box also counts as enabled. m_target is a QPointer, so a target already
    // deleted is skipped.
    if (m_target)
        m_target->setEnabled(state != Qt::Unchecked);
}

void StyleController::currentStyleChanged(QString text)
{
    qDebug() << "currentStyleChanged" << text;
    auto* combo = qobject_cast<QComboBox*>(sender());
    // The slot may be called directly or from a non-combo sender; then there is no property name
    // to use.
    if (!combo)
        return;
    const QString name = combo->property("name").toString();
    qDebug() << "styleName" << name << text;
    if (!m_target)
        return;
    m_target->setProperty(name.toLatin1().constData(), text);
    // Style-sheet rules that select on the property are evaluated at polish time.
    m_target->style()->unpolish(m_target);
    m_target->style()->polish(m_target);
    m_target->repaint();
}
