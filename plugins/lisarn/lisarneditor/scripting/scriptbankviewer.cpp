/*
 * Shows a copy of the script banks as hex records in a tool window. Incoming records go through
 * slotScriptArrayChanged into the banks array, and a row is rewritten only when its bank is the
 * one picked in the combo box. Picking another bank rewrites all MAXLINES rows from the stored
 * copy. Until a record arrives, each row shows just its line number.
 */
#include "scriptbankviewer.h"

#include <QComboBox>
#include <QDebug>
#include <QFont>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

namespace {

// Two upper-case hex digits, zero-padded, so 10 gives "0A".
QString hexByte(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Sixteen upper-case hex digits, zero-padded, so the full 64 bits are always shown.
QString hexValue(quint64 value)
{
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper();
}

// Each pass takes byte i from the low end and shifts it in, so the lowest byte ends up highest:
// 0x0102 gives 0x0201000000000000.
quint64 reversedBytes(quint64 value)
{
    quint64 out = 0;
    for (int i = 0; i < 8; ++i)
        out = (out << 8) | ((value >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

ScriptBankViewer::ScriptBankViewer(QWidget* parent)
    : QMainWindow(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("ScriptView"));
    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);

    bankSelector = new QComboBox(central);
    bankSelector->setObjectName(QStringLiteral("bankSelector"));
    for (int bank = 1; bank <= MAXBANKS; ++bank)
        bankSelector->addItem(QStringLiteral("Bank%1").arg(bank));
    clearButton = new QPushButton(QStringLiteral("Remove markers"), central);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    lineList = new QListWidget(central);
    lineList->setObjectName(QStringLiteral("lineList"));
    QFont font(QStringLiteral("Consolas"), 10);
    font.setStyleHint(QFont::TypeWriter);
    lineList->setFont(font);
    // A negative field width left-aligns the number in three characters, so 7 becomes "7" followed
    // by two spaces.
    for (int line = 0; line < MAXLINES; ++line)
        lineList->addItem(QStringLiteral("%1").arg(line, -3));

    layout->addWidget(bankSelector, 0, 0);
    layout->addWidget(clearButton, 0, 1);
    layout->addWidget(lineList, 1, 0, 1, 3);
    // Column 2 is empty and takes the spare width, which keeps the selector and button at their
    // natural size while the list spans all three columns.
    layout->setColumnStretch(2, 5);
    setCentralWidget(central);

    connect(bankSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScriptBankViewer::bankCurrentChanged);
    connect(clearButton, &QPushButton::clicked, this, &ScriptBankViewer::bankClearClicked);
}

ScriptBankViewer::~ScriptBankViewer() = default;

// Command and index are shown as two hex digits each, then the value as stored and byte-reversed,
// with the line number right-aligned in three characters. The last placeholder is filled with an
// empty string.
QString ScriptBankViewer::rowText(int lineNmb, const tScriptData& record)
{
    const QString recordText = QStringLiteral("0x%1 0x%2 LE:0x%3,BE:%4 - %5")
                                   .arg(hexByte(record.command), hexByte(record.index), hexValue(record.value),
                                        hexValue(reversedBytes(record.value)), QString());
    return QStringLiteral("%1: %2").arg(lineNmb, 3).arg(recordText);
}

void ScriptBankViewer::slotScriptArrayChanged(int bankId, int lineNmb, tScriptData scriptData)
{
    qDebug() << "ScriptBankViewer::slotScriptArrayChanged" << bankId << lineNmb << scriptData.command;
    // The copy holds exactly eight banks of 500 lines; anything else is not shown.
    if (bankId < 0 || bankId >= MAXBANKS || lineNmb < 0 || lineNmb >= MAXLINES)
        return;
    banks[size_t(bankId)][size_t(lineNmb)] = scriptData;
    // Rows of banks that are not shown are only stored here and get drawn when bankCurrentChanged
    // selects them.
    if (bankId == bankSelector->currentIndex())
        lineList->item(lineNmb)->setText(rowText(lineNmb, scriptData));
}

void ScriptBankViewer::bankCurrentChanged(int index)
{
    // The combo box reports -1 when it has no current item, and nothing is redrawn in that case.
    if (index < 0 || index >= MAXBANKS)
        return;
    for (int line = 0; line < MAXLINES; ++line)
        lineList->item(line)->setText(rowText(line, banks[size_t(index)][size_t(line)]));
}

void ScriptBankViewer::bankClearClicked(bool checked)
{
    Q_UNUSED(checked)
}
