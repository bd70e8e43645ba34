/*
 * A panel row that ties a completing name field to the details model. Typing, leaving the field,
 * picking a completion and setFluorophoreName all end in priFluorophoreNameChanged. That slot
 * matches the text against the stored names and fills record with the id, name and description, or
 * clears it to id 0. It then marks the field valid or invalid and emits the selection signal. The
 * delete button only emits a signal carrying this row.
 */
#include "fluorophoreselector.h"

#include "fluorophoredetailsmodel.h"
#include "fluorophorelineedit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

FluorophoreSelector::FluorophoreSelector(FluorophoreDetailsModel* model, QWidget* parent)
    : ScrollAreaNGItem(parent)
    , detailsModel(model)
    , completer(new QCompleter(this))
{
    completer->setModel(model);
    // Completion offers the texts of column 1 of the details model, which the manager's table
    // shows as the name.
    completer->setCompletionColumn(1);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->popup()->setMinimumWidth(200);
    // After a completion the field holds the completed text only a moment later.
    const auto lookUpSoon = [this] { QTimer::singleShot(1, this, &FluorophoreSelector::priFluorophoreNameChanged); };
    connect(completer->popup(), &QAbstractItemView::clicked, this, lookUpSoon);
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this, lookUpSoon);

    nameEdit = new FluorophoreLineEdit(false, this);
    nameEdit->setObjectName(QStringLiteral("nameField"));
    nameEdit->setPlaceholderText(QStringLiteral("Enter fluorophore name"));
    nameEdit->setCompleter(completer);
    completer->setWidget(nameEdit);
    nameEdit->setMinimumWidth(120);
    connect(nameEdit, &QLineEdit::editingFinished, this, &FluorophoreSelector::priFluorophoreNameChanged);

    deleteButton = new QPushButton(this);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    // The "type" property lets the style sheet choose this button's look.
    deleteButton->setProperty("type", QStringLiteral("del-fluorophore-button"));
    connect(deleteButton, &QPushButton::clicked, this, &FluorophoreSelector::priFluorophoreDelete);

    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(2);
    box->addWidget(nameEdit);
    box->addWidget(deleteButton);
}

void FluorophoreSelector::setFluorophoreName(const QString& name)
{
    nameEdit->setText(name);
    priFluorophoreNameChanged();
}

void FluorophoreSelector::setFluorophoreInvalid()
{
    nameEdit->setInputValid(false);
    // Resetting the id also disables the early return in priFluorophoreNameChanged, so the same
    // text is looked up again next time.
    record.FluorophoreId = 0;
}

void FluorophoreSelector::priFluorophoreNameChanged()
{
    const QString text = nameEdit->text();
    // Skips the look-up only when the text is unchanged and a match is held. With id 0, the same
    // text is searched again, so a name stored after a miss is found on the next edit.
    if (text == lastName && record.FluorophoreId != 0)
        return;
    lastName = text;

    QModelIndexList hits;
    // match needs a valid start index, so an empty or missing model leaves hits empty.
    if (detailsModel && detailsModel->rowCount() > 0) {
        // Without MatchCaseSensitive, MatchFixedString compares whole strings case-insensitively,
        // so "fitc" finds "FITC". MatchWrap from row 0 covers every row, and the limit of 1 keeps
        // the first hit.
        hits = detailsModel->match(detailsModel->index(0, 0), FluorophoreDetailsModel::FluorophoreNameRole, text, 1,
                                   Qt::MatchFixedString | Qt::MatchWrap);
    }
    if (!hits.isEmpty()) {
        const QModelIndex hit = hits.first();
        record.FluorophoreId = hit.data(FluorophoreDetailsModel::FluorophoreIdRole).toUInt();
        record.FluorophoreName = hit.data(FluorophoreDetailsModel::FluorophoreNameRole).toString();
        record.FluorophoreDesc = hit.data(FluorophoreDetailsModel::FluorophoreDescRole).toString();
        nameEdit->setInputValid(true);
    } else {
        record.FluorophoreId = 0;
        record.FluorophoreName.clear();
        record.FluorophoreDesc.clear();
        nameEdit->setInputValid(false);
    }
    // Emitted after every look-up, hit or miss.
    emit sigFluorophoreSelectionChanged(this);
}

void FluorophoreSelector::priFluorophoreDelete()
{
    emit sigFluorophoreSelectionDelete(this);
}

void FluorophoreSelector::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Drawing PE_Widget makes style-sheet backgrounds and borders apply to this widget subclass.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
