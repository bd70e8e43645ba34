/*
 * Fills the about box once, at construction. It uses the application's name and version, the build
 * date and time held as properties of the application object, the licence resource and the maker
 * constants. After that, the dialog's only action is to close.
 */
#include "aboutdialog.h"
#include "ui_aboutdialog.h"

#include "applicationresources.h"

#include <QCoreApplication>
#include <QFile>

namespace {

const char kMakerName[] = "Orvane";
const char kMakerWebSite[] = "https://www.orvane.example";
const char kLicenceResource[] = ":/Application/EULA.html";

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::AboutDialog)
{
    // The licence text read below is a program resource, so it is registered here before the first
    // read.
    initApplicationResources();
    ui->setupUi(this);

    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(tr("About %1").arg(QCoreApplication::applicationName()));

    ui->lblProgramTitle->setText(QString::fromLatin1(kMakerName) + QLatin1Char(' ')
                                 + QCoreApplication::applicationName() + QStringLiteral(" - Version ")
                                 + QCoreApplication::applicationVersion());

    // These are dynamic properties of the application object; one that is not set reads as an
    // empty string.
    const QString buildDate = qApp->property("BUILDDATE").toString();
    const QString buildTime = qApp->property("BUILDTIME").toString();
    ui->lblBuildDate->setText(tr("Build - %1 at %2").arg(buildDate, buildTime));
    // The rights year is the first four characters of the build date, so this relies on the date
    // starting with the year; an empty build date gives an empty year.
    ui->lblCopyright->setText(tr("Copyright \u00A9 %1 %2. All rights reserved.")
                                  .arg(buildDate.left(4), QString::fromLatin1(kMakerName)));

    QFile licence(QString::fromLatin1(kLicenceResource));
    // If the licence resource is missing, the program ends here, because qFatal aborts.
    if (!licence.open(QIODevice::ReadOnly))
        qFatal("Unable to access the EULA file");
    ui->textEULA->setHtml(licenceText(licence.readAll()));

    ui->lblUpdates->setText(
        tr("<p>Please visit <a href=\"%1\"><span style=\" text-decoration: underline; color:#0000ff;\">%1</span></a>"
           " for updates.</p>")
            .arg(QString::fromLatin1(kMakerWebSite)));
    ui->lblUpdates->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                            | Qt::LinksAccessibleByKeyboard);
    // A click on the link opens the address in the system's browser instead of emitting
    // linkActivated.
    ui->lblUpdates->setOpenExternalLinks(true);
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

QString AboutDialog::licenceText(const QByteArray& bytes)
{
    // Everything from the first NUL onward is dropped. For the bytes "ab\0cd", end is 2 and the
    // text is "ab"; with no NUL, end is -1 and the whole array is decoded.
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

void AboutDialog::on_buttonBox_accepted()
{
    close();
}
