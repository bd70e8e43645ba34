/*
 * Builds the modal form for one fluorophore record and writes the user's changes back into it. The
 * constructor fills the widgets from the record, or from a default-constructed record when none is
 * given. It lays them out in a left grid (name, description), a right grid (type, peaks with
 * bandwidth groups, note), a red message line and a button row, then locks or hides parts by mode.
 * Cancel rejects and leaves the record untouched. Save runs priSaveButtonClicked, which checks the
 * fields in a fixed order, shows the first failure and writes the record and accepts only when all
 * pass.
 */
#include "fluorophoreeditdialog.h"

#include "fluorophorelineedit.h"
#include "fluorophoretextedit.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Fixed notation with two digits after the point, e.g. 512.5 gives "512.50"; used both for field
// text and for the range bounds in messages.
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// Creates a numeric field owned by parent; the width of 50 leaves room for values such as
// "1100.00".
FluorophoreLineEdit* numericField(const char* objectName, double min, double max, double value, QWidget* parent)
{
    auto* field = new FluorophoreLineEdit(true, parent);
    field->setObjectName(QLatin1String(objectName));
    field->setNumericRange(min, max);
    field->setFixedWidth(50);
    // Set after the range, so that a value outside it shows red at once.
    field->setText(twoDecimals(value));
    return field;
}

// Plain-text format keeps text containing '<' or '&' from being read as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// "BW:", the field and "nm" on a plain widget.
QWidget* bandwidthGroup(FluorophoreLineEdit* field, QWidget* parent)
{
    auto* group = new QWidget(parent);
    auto* box = new QHBoxLayout(group);
    // Zero margins let the group line up with the peak field beside it; the stretch factors give
    // "BW:" twice the spare width of "nm".
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(plainLabel(QStringLiteral("BW:"), group), 2);
    box->addWidget(field, 0);
    box->addWidget(plainLabel(QStringLiteral("nm"), group), 1);
    return group;
}

QHBoxLayout* peakRow(FluorophoreLineEdit* peak, QWidget* group, QWidget* parent)
{
    // The layout has no parent here; ownership passes to the grid it is added to, and the final
    // stretch of 5 pushes the items to the left.
    auto* box = new QHBoxLayout;
    box->addWidget(peak, 0);
    box->addWidget(plainLabel(QStringLiteral("nm"), parent), 1);
    box->addWidget(group, 1);
    box->addStretch(5);
    return box;
}

} // namespace

// A null record is allowed: the fields then show default values and Save writes nothing.
FluorophoreEditDialog::FluorophoreEditDialog(const QString& title, tFluorophoreDetails* record, int mode,
                                             QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
    , editMode(mode)
    , record(record)
{
    setWindowModality(Qt::WindowModal);
    qDebug() << "windowFlags" << windowFlags();
    // Replaces the flags passed in f, so the window has only a title bar and a close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(title);

    // The values are copied into the widgets by setText and setPlainText, so this local may go out
    // of scope at the end of the constructor.
    const tFluorophoreDetails empty;
    const tFluorophoreDetails& values = record ? *record : empty;

    nameField = new FluorophoreLineEdit(false, this);
    nameField->setObjectName(QStringLiteral("nameField"));
    nameField->setFixedWidth(120);
    nameField->setText(values.FluorophoreName);
    descField = new FluorophoreTextEdit(this);
    descField->setObjectName(QStringLiteral("descField"));
    descField->setFixedSize(120, 80);
    descField->setPlainText(values.FluorophoreDesc);

    auto* leftGrid = new QGridLayout;
    leftGrid->addWidget(plainLabel(QStringLiteral("Name:"), this), 0, 0, Qt::AlignRight);
    leftGrid->addWidget(nameField, 0, 1);
    leftGrid->addWidget(plainLabel(QStringLiteral("Desc:"), this), 1, 0, Qt::AlignRight | Qt::AlignTop);
    leftGrid->addWidget(descField, 1, 1);
    // The stretching spacer row takes any extra height, so name and description stay at the top.
    leftGrid->addItem(new QSpacerItem(10, 10), 2, 0, 1, 2);
    leftGrid->setRowStretch(2, 3);

    exPeakField = numericField("exPeakField", PeakMin, PeakMax, values.ExcitationPeakWL, this);
    exBandwidthField = numericField("exBandwidthField", BandwidthMin, BandwidthMax, values.ExcitationBW, this);
    emPeakField = numericField("emPeakField", PeakMin, PeakMax, values.EmissionPeakWL, this);
    emBandwidthField = numericField("emBandwidthField", BandwidthMin, BandwidthMax, values.EmissionBW, this);
    exBandwidthGroup = bandwidthGroup(exBandwidthField, this);
    emBandwidthGroup = bandwidthGroup(emBandwidthField, this);

    // A record with an origin came from a file, e.g. an imported CSV path gives "CSV"; an empty
    // origin gives "MAN".
    typeLabel = plainLabel(values.DataPointsOrigin.isEmpty() ? QStringLiteral("MAN") : QStringLiteral("CSV"), this);
    typeLabel->setObjectName(QStringLiteral("typeLabel"));
    noteLabel = plainLabel(QStringLiteral("Note: This will be shown as a gaussian\ndistribution of the graph's."), this);
    noteLabel->setObjectName(QStringLiteral("noteLabel"));
    noteLabel->setStyleSheet(QStringLiteral("font-style: italic;"));

    auto* rightGrid = new QGridLayout;
    rightGrid->addWidget(plainLabel(QStringLiteral("Type:"), this), 0, 0, Qt::AlignRight);
    rightGrid->addWidget(typeLabel, 0, 1, Qt::AlignLeft);
    rightGrid->addWidget(plainLabel(QStringLiteral("Excitation peak WL:"), this), 1, 0, Qt::AlignRight);
    rightGrid->addLayout(peakRow(exPeakField, exBandwidthGroup, this), 1, 1);
    rightGrid->addWidget(plainLabel(QStringLiteral("Emission peak WL:"), this), 2, 0, Qt::AlignRight);
    rightGrid->addLayout(peakRow(emPeakField, emBandwidthGroup, this), 2, 1);
    rightGrid->addWidget(noteLabel, 3, 1);
    rightGrid->addItem(new QSpacerItem(10, 10), 4, 0, 1, 2);
    rightGrid->setRowStretch(4, 3);

    // Messages may quote names from files and links: shown as plain text.
    messageLine = plainLabel(QString(), this);
    messageLine->setObjectName(QStringLiteral("messageLine"));
    messageLine->setStyleSheet(QStringLiteral("color: #C00000;"));
    // Placeholder text until the caller sets the progress with setInformationText.
    informationLine = plainLabel(QStringLiteral("Importing fluorophore 1 of 1"), this);
    informationLine->setObjectName(QStringLiteral("informationLine"));
    informationLine->setStyleSheet(QStringLiteral("font-weight: bold;"));

    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    // As default button, Save is pressed by Return in a line field.
    saveButton->setDefault(true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(informationLine);
    buttonRow->addStretch(3);
    buttonRow->addWidget(cancelButton);
    buttonRow->addWidget(saveButton);

    // In modes 0 and 2 the bandwidth groups are hidden, which also makes Save skip their range
    // checks.
    if (mode == 0 || mode == 2) {
        exPeakField->setReadOnly(true);
        emPeakField->setReadOnly(true);
        exBandwidthGroup->hide();
        emBandwidthGroup->hide();
        noteLabel->hide();
    }
    // The progress line stays visible only in mode 0.
    if (mode == 1 || mode == 2)
        informationLine->hide();

    auto* outer = new QGridLayout(this);
    outer->addLayout(leftGrid, 0, 0);
    outer->addLayout(rightGrid, 0, 1);
    outer->addWidget(messageLine, 1, 0, 1, 2, Qt::AlignLeft);
    outer->addLayout(buttonRow, 2, 0, 1, 2);
    // The dialog takes its layout's size hint and cannot be resized, so hidden groups shrink it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Reject closes without writing, so the record keeps its earlier values.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &FluorophoreEditDialog::priSaveButtonClicked);
}

void FluorophoreEditDialog::setMessageText(const QString& text)
{
    messageLine->setText(text);
}

void FluorophoreEditDialog::setInformationText(const QString& text)
{
    informationLine->setText(text);
}

void FluorophoreEditDialog::priSaveButtonClicked()
{
    messageLine->clear();
    // Builds e.g. "Invalid Excitation WL 300.00 to 1100.00" from the field's own bounds.
    const auto range = [](const char* what, const FluorophoreLineEdit* field) {
        return QStringLiteral("Invalid %1 %2 to %3")
            .arg(QLatin1String(what), twoDecimals(field->numericMin()), twoDecimals(field->numericMax()));
    };
    // The bandwidth fields are checked (and coloured) in every mode, but only a shown one
    // stops the save. isVisibleTo: the dialog itself may not be on screen yet.
    QString failure;
    // The else-if chain stops at the first failure: only that message is shown, and the fields
    // after it are neither checked nor recoloured on this click.
    if (nameField->text().isEmpty()) {
        // Only the name field is coloured here; a name of blanks passes this check.
        nameField->setInputValid(false);
        failure = QStringLiteral("Fluorophore Name can't be empty.");
    } else if (!exPeakField->isInputValid()) {
        failure = range("Excitation WL", exPeakField);
    } else if (!exBandwidthField->isInputValid() && exBandwidthField->isVisibleTo(this)) {
        failure = range("Excitation BW", exBandwidthField);
    } else if (!emPeakField->isInputValid()) {
        failure = range("Emission WL", emPeakField);
    } else if (!emBandwidthField->isInputValid() && emBandwidthField->isVisibleTo(this)) {
        failure = range("Emission BW", emBandwidthField);
    }
    if (!failure.isEmpty()) {
        messageLine->setText(failure);
        return;
    }
    messageLine->setText(QString());
    if (record) {
        // Stored names are trimmed; a name of blanks becomes empty, which the caller refuses.
        record->FluorophoreName = nameField->text().trimmed();
        record->FluorophoreDesc = descField->toPlainText();
        // Only mode 1 writes the numbers; in modes 0 and 2 the peaks are read-only and the record
        // keeps its values. The fields were checked above, so e.g. "488.00" is written as 488.
        if (editMode == 1) {
            record->ExcitationPeakWL = exPeakField->numericValue();
            record->ExcitationBW = exBandwidthField->numericValue();
            record->EmissionPeakWL = emPeakField->numericValue();
            record->EmissionBW = emBandwidthField->numericValue();
        }
    }
    // Closes with Accepted; the caller reads the record it passed in.
    accept();
}
