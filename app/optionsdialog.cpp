/*
 * Builds a dialog with a one-entry tree beside an empty page stack, above an Ok, Cancel and Apply
 * row. The button row sits at grid row 3; rows 1 and 2 hold nothing and take no height.
 */
#include "optionsdialog.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItem>

OptionsDialog::OptionsDialog(QWidget* parent)
    : QDialog(parent)
{
    auto* pages = new QHBoxLayout;
    pages->setDirection(QBoxLayout::LeftToRight);
    auto* tree = new QTreeWidget;
    auto* item = new QTreeWidgetItem(tree);
    item->setText(0, QStringLiteral("klyt"));
    pages->addWidget(tree);
    pages->addWidget(new QStackedWidget);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                         Qt::Horizontal);
    connect(buttons, &QDialogButtonBox::clicked, this, &OptionsDialog::slotDialogButtonHandler);

    auto* grid = new QGridLayout(this);
    grid->addLayout(pages, 0, 0);
    grid->addWidget(buttons, 3, 0);
}

// Every button, Ok included, only writes its text to debug output. None accepts or rejects, so the
// dialog stays open, and a null button logs empty text.
void OptionsDialog::slotDialogButtonHandler(QAbstractButton* clickButton)
{
    qDebug() << "Clicked on" << (clickButton ? clickButton->text() : QString());
}
