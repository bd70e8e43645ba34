// The bank viewer: its window, the rows of the selected bank, records for other banks.
#include "pellixstyle.h"
#include "scriptbankviewer.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

class TestScriptBankViewer : public QObject
{
    Q_OBJECT

private slots:
    void rows();
};

// On start the viewer shows the first of its eight banks. Each of its 500 rows reads as a bare
// line number until a record for the shown bank arrives through slotScriptArrayChanged.
void TestScriptBankViewer::rows()
{
    Pellix::loadApplicationFonts();
    ScriptBankViewer viewer;
    QCOMPARE(viewer.windowTitle(), QStringLiteral("ScriptView"));
    QVERIFY(viewer.windowFlags() & Qt::Tool);
    auto* selector = viewer.findChild<QComboBox*>(QStringLiteral("bankSelector"));
    auto* list = viewer.findChild<QListWidget*>(QStringLiteral("lineList"));
    auto* button = viewer.findChild<QPushButton*>(QStringLiteral("clearButton"));
    QVERIFY(selector && list && button);
    QCOMPARE(selector->count(), 8);
    QCOMPARE(selector->itemText(7), QStringLiteral("Bank8"));
    QCOMPARE(button->text(), QStringLiteral("Remove markers"));
    QCOMPARE(list->count(), 500);
    // An empty row holds only the line number, padded to three characters: 3 becomes "3  " and 499
    // stays "499".
    QCOMPARE(list->item(3)->text(), QStringLiteral("3  "));
    QCOMPARE(list->item(499)->text(), QStringLiteral("499"));
    QCOMPARE(list->font().family(), QStringLiteral("Consolas"));
    QCOMPARE(list->font().pointSize(), 10);
    QCOMPARE(QFontInfo(list->font()).family(), QStringLiteral("Liberation Mono")); // the library's face

    tScriptData goto5;
    goto5.command = 0x28;
    goto5.value = 5;
    viewer.slotScriptArrayChanged(0, 3, goto5);
    // A filled row gives the line number right-aligned to three places, then the command and index
    // bytes, then the value twice. LE shows it as the number 5, and BE lists its eight bytes from
    // the lowest, so 05 comes first.
    QCOMPARE(list->item(3)->text(), QStringLiteral("  3: 0x28 0x00 LE:0x0000000000000005,BE:0500000000000000 - "));

    // A bank that is not shown changes no row, until it is selected.
    tScriptData stop;
    stop.index = 0xF0;
    viewer.slotScriptArrayChanged(2, 499, stop);
    QCOMPARE(list->item(499)->text(), QStringLiteral("499"));
    selector->setCurrentIndex(2);
    QCOMPARE(list->item(499)->text(), QStringLiteral("499: 0x00 0xF0 LE:0x0000000000000000,BE:0000000000000000 - "));
    QCOMPARE(list->item(3)->text(), QStringLiteral("  3: 0x00 0x00 LE:0x0000000000000000,BE:0000000000000000 - "));

    // Out-of-range records and the button change nothing.
    viewer.slotScriptArrayChanged(8, 0, goto5);
    viewer.slotScriptArrayChanged(2, 500, goto5);
    viewer.slotScriptArrayChanged(-1, 3, goto5);
    button->click();
    QCOMPARE(list->item(3)->text(), QStringLiteral("  3: 0x00 0x00 LE:0x0000000000000000,BE:0000000000000000 - "));
    // Going back to bank 0 shows goto5 again. So the ignored records and the button click left
    // bank 0 untouched.
    selector->setCurrentIndex(0);
    QCOMPARE(list->item(3)->text(), QStringLiteral("  3: 0x28 0x00 LE:0x0000000000000005,BE:0500000000000000 - "));
}

QTEST_MAIN(TestScriptBankViewer)
#include "tst_scriptbankviewer.moc"
