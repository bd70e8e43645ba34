/*
 * Asks for a collection name and applies it through the handler only when OK is pressed. The
 * overridden done() calls CollectionAdd or, in rename mode, CollectionRename, and treats an empty
 * returned string as success. Any other string appears in the red error row and the dialog stays
 * open for another try. Form::setupUi builds the widgets in code, with the error row hidden until
 * the first refusal, and after success the final name is written back through the caller's
 * pointer.
 */
#include "dialogpipecollection.h"

#include "kvhandler.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog's widgets, built in code; the dialog owns them as their Qt parent.
struct DialogPipeCollection::Form {
    QLineEdit* lineEditCollectionName = nullptr;
    QLabel* ErrorIcon = nullptr;
    QLabel* ErrorString = nullptr;
    QDialogButtonBox* butBoxOKCancel = nullptr;

    // One column: the name field, then an error row whose text wraps and takes all spare width
    // (stretch 1), then OK and Cancel.
    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("DialogPipeCollection"));
        dialog->resize(247, 103);
        auto* grid = new QGridLayout(dialog);
        grid->setObjectName(QStringLiteral("gridLayout"));
        grid->setContentsMargins(4, 4, 4, 4);
        auto* column = new QVBoxLayout();
        column->setObjectName(QStringLiteral("verticalLayout"));
        grid->addLayout(column, 0, 0);

        lineEditCollectionName = new QLineEdit(dialog);
        lineEditCollectionName->setObjectName(QStringLiteral("lineEditCollectionName"));
        column->addWidget(lineEditCollectionName);

        auto* errorRow = new QHBoxLayout();
        errorRow->setObjectName(QStringLiteral("horizontalLayout"));
        ErrorIcon = new QLabel(dialog);
        ErrorIcon->setObjectName(QStringLiteral("ErrorIcon"));
        ErrorIcon->setPixmap(QPixmap(QStringLiteral(":/DialogPortConfig/Images/WarningRed_32.png")));
        ErrorIcon->setAlignment(Qt::AlignRight | Qt::AlignTop);
        ErrorIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        ErrorString = new QLabel(dialog);
        ErrorString->setObjectName(QStringLiteral("ErrorString"));
        ErrorString->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        ErrorString->setWordWrap(true);
        ErrorString->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        errorRow->addWidget(ErrorIcon);
        errorRow->addWidget(ErrorString, 1);
        column->addLayout(errorRow);

        butBoxOKCancel = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
        butBoxOKCancel->setObjectName(QStringLiteral("butBoxOKCancel"));
        column->addWidget(butBoxOKCancel);
    }
};

DialogPipeCollection::DialogPipeCollection(KVHandler* handler, const QString& title, QString* name,
                                           bool renameMode, QWidget* parent)
    : QDialog(parent)
    , ui(new Form)
    , handler(handler)
    , renameMode(renameMode)
    , resultName(name)
{
    ui->setupUi(this);
    ui->butBoxOKCancel->button(QDialogButtonBox::Ok)
        ->setIcon(QIcon(QStringLiteral(":/DialogPortConfig/Images/Check_16.png")));
    ui->butBoxOKCancel->button(QDialogButtonBox::Cancel)
        ->setIcon(QIcon(QStringLiteral(":/DialogPortConfig/Images/Close_16.png")));
    setWindowTitle(title);
    setWindowFlags(windowFlags() | Qt::Tool);
    ui->ErrorIcon->hide();
    ui->ErrorString->hide();
    // A null name pointer starts with an empty field.
    ui->lineEditCollectionName->setText(resultName ? *resultName : QString());

    // OK reaches the overridden done() through accept(), so every name check runs there.
    connect(ui->butBoxOKCancel, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->butBoxOKCancel, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DialogPipeCollection::~DialogPipeCollection()
{
    delete ui;
}

void DialogPipeCollection::done(int result)
{
    // Cancel, closing the window or a missing handler end the dialog at once; the caller's name is
    // left unchanged even when the result is Accepted.
    if (result != QDialog::Accepted || !handler) {
        QDialog::done(result);
        return;
    }

    const QString text = ui->lineEditCollectionName->text();
    QString error;
    if (!renameMode) {
        error = handler->CollectionAdd(text);
    } else {
        const QString oldName = resultName ? *resultName : QString();
        // An unchanged name skips the handler, so the dialog accepts with no error; e.g. renaming
        // "Lab" to "Lab" makes no rename call.
        if (text != oldName)
            error = handler->CollectionRename(oldName, text);
    }

    if (!error.isEmpty()) {
        ui->ErrorIcon->show();
        ui->ErrorString->show();
        ui->ErrorString->setText(error);
        // Returning without QDialog::done keeps the dialog open with the typed text, so it can be
        // corrected.
        return;
    }
    // Written only after the handler accepted, so the caller selects a name that exists.
    if (resultName)
        *resultName = text;
    QDialog::done(QDialog::Accepted);
}
