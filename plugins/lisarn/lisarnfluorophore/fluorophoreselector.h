#pragma once

#include <fluorophorerecords.h>
#include <scrollareangitem.h>

#include <QPointer>

class FluorophoreDetailsModel;
class FluorophoreLineEdit;
class QCompleter;
class QPushButton;

// One row of the fluorophore panel: a name field with completion over the stored names and a
// delete button. The row looks the typed name up in the store's details model (without regard
// to case) and keeps the fluorophore it found: FluorophoreId, name and description, or
// FluorophoreId 0 when the name is not stored.
class FluorophoreSelector : public ScrollAreaNGItem
{
    Q_OBJECT

public:
    explicit FluorophoreSelector(FluorophoreDetailsModel* model, QWidget* parent = nullptr);

    tFluorophoreDetails fluorophoreDetails() const { return record; }
    // Sets the name field's text and looks it up.
    void setFluorophoreName(const QString& name);
    void setFluorophoreInvalid();
    FluorophoreLineEdit* nameField() const { return nameEdit; }

signals:
    void sigFluorophoreSelectionChanged(FluorophoreSelector* fluorophoreListItem);
    void sigFluorophoreSelectionDelete(FluorophoreSelector* fluorophoreListItem);

public slots:
    void priFluorophoreNameChanged();
    void priFluorophoreDelete();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<FluorophoreDetailsModel> detailsModel;
    QCompleter* completer;
    FluorophoreLineEdit* nameEdit;
    QPushButton* deleteButton;
    QString lastName;
    tFluorophoreDetails record;
};
