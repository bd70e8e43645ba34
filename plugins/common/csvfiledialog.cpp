/*
 * Implements the import dialog. A grey upper area holds a read-only path field, Browse, and four
 * separator radio buttons in a two-by-two grid, above a red bar with Cancel and Import. Browse
 * fills the path, and each path change re-evaluates Import. Cancel and Import close the dialog
 * through reject and accept; the caller then reads fileName and separatorId and turns the id into
 * a character with separatorOf. parseSamples is a static helper that splits a chosen file's bytes
 * into 16-bit samples at that character.
 */
#include "csvfiledialog.h"

#include "button.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// Space-separated patterns: Qt's own chooser reads "*.csv, *.txt" as one pattern "*.csv," and
// would hide the .csv files.
const char* const CSVFileDialog::FileFilter = "CSV Files (*.csv *.txt)";

CSVFileDialog::CSVFileDialog(QWidget* parent)
    : QDialog(parent)
    , m_path(new QLineEdit)
    , m_browse(new Button(tr("Browse")))
    , m_separators(new QButtonGroup(this))
    , m_cancel(new Button(tr("Cancel")))
    , m_import(new Button(tr("Import")))
{
    setMinimumWidth(300);
    // Setting only this hint replaces the default window hints, leaving out the usual title-bar
    // buttons.
    setWindowFlags(Qt::CustomizeWindowHint);

    m_path->setReadOnly(true);
    m_path->setProperty("flat", true);
    m_path->setProperty("type", "text");
    m_path->setObjectName(QStringLiteral("csvPath"));
    // All three buttons take the small flat size; only Cancel and Import are recoloured grey
    // below.
    for (Button* button : {m_browse, m_cancel, m_import})
        button->setSize(Button::SmallFlat);
    m_cancel->setProperty("button-color", "grey");
    m_import->setProperty("button-color", "grey");

    auto* upper = new QWidget;
    upper->setProperty("widget-color", "light-grey");
    auto* upperLayout = new QVBoxLayout(upper);
    auto* title = new QLabel(tr("Import CSV File"));
    title->setProperty("type", "label");
    upperLayout->addWidget(title);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path);
    pathRow->addWidget(m_browse);
    upperLayout->addLayout(pathRow);
    auto* grid = new QGridLayout;
    const char* const texts[] = {QT_TR_NOOP("Tab separated"), QT_TR_NOOP("Comma separated"),
                                 QT_TR_NOOP("Space separated"), QT_TR_NOOP("Newline separated")};
    for (int id = 0; id < 4; ++id) {
        auto* radio = new QRadioButton(tr(texts[id]));
        // Button ids follow the order of the texts, which the table in separatorOf matches.
        m_separators->addButton(radio, id);
        // Example: ids 0 and 1 fill row 0, and ids 2 and 3 fill row 1.
        grid->addWidget(radio, id / 2, id % 2);
    }
    upperLayout->addLayout(grid);
    upperLayout->addStretch();

    auto* bar = new QWidget;
    bar->setProperty("widget-color", "red");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->addStretch();
    barLayout->addWidget(m_cancel);
    barLayout->addWidget(m_import);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(upper);
    layout->addWidget(bar);

    // Tab is preselected, and Import stays off until a path is set.
    m_separators->button(0)->setChecked(true);
    m_import->setEnabled(false);

    connect(m_browse, SIGNAL(clicked()), this, SLOT(browse()));
    connect(m_cancel, SIGNAL(clicked()), this, SLOT(reject()));
    connect(m_import, SIGNAL(clicked()), this, SLOT(accept()));
    // The path field is read-only, so its text changes only through browse, and each successful
    // choice enables Import.
    connect(m_path, SIGNAL(textChanged(QString)), this, SLOT(enableImportButton()));
}

QString CSVFileDialog::fileName() const
{
    return m_path->text();
}

int CSVFileDialog::separatorId() const
{
    // checkedId is -1 when nothing is checked; that reads as 0, tab.
    return qMax(0, m_separators->checkedId());
}

QChar CSVFileDialog::separatorOf(int separatorId)
{
    static const QChar separators[] = {QLatin1Char('\t'), QLatin1Char(','), QLatin1Char(' '), QLatin1Char('\n')};
    // Out-of-range ids are clamped: -5 gives tab and 9 gives line feed.
    return separators[qBound(0, separatorId, 3)];
}

void CSVFileDialog::browse()
{
    // Several files may be chosen; only the first is used.
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Select file"), QString(), QLatin1String(FileFilter));
    // A chooser closed without a choice leaves the path as it was.
    if (!files.isEmpty())
        m_path->setText(files.first());
}

void CSVFileDialog::enableImportButton()
{
    m_import->setEnabled(!m_path->text().isEmpty());
}

bool CSVFileDialog::parseSamples(const QByteArray& bytes, QChar separator, QVector<qint16>* samples,
                                 int* badPosition, QString* badPiece)
{
    // The samples are cleared first and replaced only after every piece parses, so a failure
    // leaves them empty.
    samples->clear();
    // Bytes after the first zero byte are ignored; with no zero byte, all bytes are read.
    const int end = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(end >= 0 ? bytes.left(end) : bytes);
    // Empty pieces are dropped, so "1,,2," with a comma gives two samples.
    const QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
    QVector<qint16> values;
    values.reserve(pieces.size());
    for (int i = 0; i < pieces.size(); ++i) {
        bool ok = false;
        // toShort fails on anything that is not a whole decimal in -32768..32767, such as "40000"
        // or "1.5".
        const short value = pieces.at(i).toShort(&ok, 10);
        if (!ok) {
            if (badPosition)
                *badPosition = i + 1;
            if (badPiece)
                *badPiece = pieces.at(i).trimmed();
            return false;
        }
        values.append(value);
    }
    *samples = values;
    return true;
}
