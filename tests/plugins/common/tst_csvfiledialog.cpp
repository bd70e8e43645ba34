// The waveform import dialog and the waveform file format: separators, white space, empty
// pieces, the zero byte that ends a file, a piece that refuses the whole import; Import enabled
// only by Browse; both file kinds of the filter listed by Qt's own chooser.
#include "csvfiledialog.h"
#include "viewdriver.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestCSVFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void parsesSamples_data();
    void parsesSamples();
    void importEnabledByBrowseWithBothFileKinds();
};

void TestCSVFileDialog::parsesSamples_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("separator");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVector<qint16>>("samples");
    QTest::addColumn<int>("badPosition");
    QTest::addColumn<QString>("badPiece");
    QTest::newRow("newline") << QByteArray("0\n100\n-100\n") << 3 << true << QVector<qint16>{0, 100, -100} << 0
                             << QString();
    QTest::newRow("carriage return is white space")
        << QByteArray("0\r\n100\r\n") << 3 << true << QVector<qint16>{0, 100} << 0 << QString();
    QTest::newRow("empty pieces give nothing")
        << QByteArray("1,2,,3,") << 1 << true << QVector<qint16>{1, 2, 3} << 0 << QString();
    QTest::newRow("line break inside a comma piece")
        << QByteArray("1,2\n3,4") << 1 << false << QVector<qint16>{} << 2 << QStringLiteral("2\n3");
    QTest::newRow("word, range and fraction")
        << QByteArray("10 x 40000 1.5") << 2 << false << QVector<qint16>{} << 2 << QStringLiteral("x");
    QTest::newRow("out of range") << QByteArray("10\t40000") << 0 << false << QVector<qint16>{} << 2
                                  << QStringLiteral("40000");
    QTest::newRow("zero byte ends the file")
        << QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", 21) + QByteArray(1, '\0') + QByteArray("11\n12\n")
        << 3 << true << QVector<qint16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 0 << QString();
    QTest::newRow("only separators") << QByteArray(",,,") << 1 << true << QVector<qint16>{} << 0 << QString();
}

void TestCSVFileDialog::parsesSamples()
{
    QFETCH(QByteArray, content);
    QFETCH(int, separator);
    QFETCH(bool, accepted);
    QFETCH(QVector<qint16>, samples);
    QFETCH(int, badPosition);
    QFETCH(QString, badPiece);
    QVector<qint16> parsed{99};
    int position = 0;
    QString piece;
    QCOMPARE(CSVFileDialog::parseSamples(content, CSVFileDialog::separatorOf(separator), &parsed, &position, &piece),
             accepted);
    QCOMPARE(parsed, samples);
    QCOMPARE(position, badPosition);
    QCOMPARE(piece, badPiece);
}

void TestCSVFileDialog::importEnabledByBrowseWithBothFileKinds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"a.csv", "b.txt", "c.dat"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\n");
    }
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());

    CSVFileDialog dialog(nullptr);
    auto* path = dialog.findChild<QLineEdit*>(QStringLiteral("csvPath"));
    QVERIFY(path && path->isReadOnly());
    QPushButton* import = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Import"))
            import = b;
    }
    QVERIFY(import);
    QVERIFY(!import->isEnabled());
    QCOMPARE(dialog.separatorId(), 0);

    QStringList listed;
    // The chooser is always closed here, so a failure shows in the comparisons below rather
    // than as a chooser left waiting.
    onNextModal([&listed](QWidget* window) {
        auto* chooser = qobject_cast<QFileDialog*>(window);
        if (!chooser) {
            window->close();
            return;
        }
        auto* view = chooser->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        const bool loaded = view && QTest::qWaitFor([view] {
            return view->model()->rowCount(view->rootIndex()) >= 2;
        }, HALVIO_TEST_WAIT_MS);
        if (loaded) {
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                listed.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
        }
        // The name typed into the chooser's name field. (selectFile() leaves the field alone
        // once the field has the focus, which it gets whenever the window is activated in time.)
        auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const bool chosen = loaded && name && QTest::qWaitFor([chooser, name] {
            name->setText(QStringLiteral("a.csv"));
            QMetaObject::invokeMethod(chooser, "accept");
            return !chooser->isVisible();
        }, HALVIO_TEST_WAIT_MS);
        if (!chosen)
            chooser->reject();
    });
    dialog.browse();
    QDir::setCurrent(previous);
    listed.sort();
    QCOMPARE(listed, (QStringList{"a.csv", "b.txt"}));
    QCOMPARE(QFileInfo(path->text()).fileName(), QStringLiteral("a.csv"));
    QVERIFY(import->isEnabled());
}

QTEST_MAIN(TestCSVFileDialog)
#include "tst_csvfiledialog.moc"
