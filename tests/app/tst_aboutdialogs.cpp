/*
 * Checks two dialogs: the about dialog's title, flags, labels built from the application's name,
 * version and the BUILDDATE and BUILDTIME properties of qApp, its licence decoding and its ways of
 * closing; and the extensions overview, whose tree is filled from a catalogue the test fills by
 * hand. The application names set in initTestCase and the build properties must be in place before
 * an AboutDialog is built, since the tests compare texts taken from them. Dialogs that need an
 * event loop run through execWith, which does the test's action once exec() has started and ends a
 * hanging dialog with 42, a result every such test rejects.
 */
#include "aboutdialog.h"
#include "extensiondialog.h"
#include "extensionscollection.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A catalogue without plug-in folders whose descriptors the test registers directly.
class FixedCatalogue : public ExtensionsCollection
{
public:
    // Passes no folders and null for the other two arguments; the test fills the descriptors
    // itself through add.
    FixedCatalogue()
        : ExtensionsCollection(nullptr, QStringList(), nullptr)
    {
    }
    // Descriptors are keyed by extensionId(1), so the dialog sees each one under that key.
    void add(const DHExtensionId& descriptor) { descriptors.insert(descriptor.extensionId(1), descriptor); }
};

// Only these fields are set; the title is derived, so "Log tool" gets "Log tool title", and every
// other field keeps its default.
DHExtensionId descriptor(tExtType type, const QString& name, const QString& library, const QString& version)
{
    DHExtensionId id;
    id.type = type;
    id.name = name;
    id.title = name + QStringLiteral(" title");
    id.libraryFile = library;
    id.version = version;
    return id;
}

// The first size of a 640 x 480 window: Qt keeps a window's first size within two thirds of
// the screen (the offscreen test screen is small).
QSize firstSize()
{
    // On an 800 x 600 free area the limit is 1600 / 3 by 1200 / 3, that is 533 x 400, so the first
    // size is 533 x 400 rather than 640 x 480.
    const QSize limit = QGuiApplication::primaryScreen()->availableSize() * 2 / 3;
    return QSize(640, 480).boundedTo(limit);
}

// Runs the dialog, does action once it is shown, and reports exec()'s result; a dialog that
// does not close is ended with 42 after a while.
int execWith(QDialog* dialog, const std::function<void()>& action)
{
    // A zero timer only fires once exec()'s own event loop runs, that is after the dialog is
    // shown; both timers belong to the dialog, so neither fires once it is gone.
    QTimer::singleShot(0, dialog, action);
    // The fallback keeps a dialog that never closes from blocking the run, and 42 fails every
    // comparison with Rejected.
    QTimer::singleShot(10000, dialog, [dialog] { dialog->done(42); });
    return dialog->exec();
}

} // namespace

class TestAboutDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aboutShowsProgramAndBuild();
    void aboutWithoutBuildStamps();
    void licenceText_data();
    void licenceText();
    void aboutCloses_data();
    void aboutCloses();
    void aboutAcceptedSlotClosesByName();

    void overviewListsCatalogue();
    void overviewOpensTwiceIndependently();
    void overviewCloseButton();
};

void TestAboutDialogs::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Halvio"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.3.8.1700"));
}

void TestAboutDialogs::aboutShowsProgramAndBuild()
{
    // The dialog reads these properties while it is built, so they must be set before the
    // AboutDialog exists.
    qApp->setProperty("BUILDDATE", QStringLiteral("2024-04-18"));
    qApp->setProperty("BUILDTIME", QStringLiteral("11:44:52"));
    AboutDialog about;

    QCOMPARE(about.windowTitle(), QStringLiteral("About Halvio"));
    QCOMPARE(about.windowType(), Qt::Tool);
    QVERIFY(about.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
    QVERIFY(!about.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblProgramTitle"))->text(),
             QStringLiteral("Orvane Halvio - Version 1.3.8.1700"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblBuildDate"))->text(),
             QStringLiteral("Build - 2024-04-18 at 11:44:52"));
    const QString rights = about.findChild<QLabel*>(QStringLiteral("lblCopyright"))->text();
    QVERIFY2(rights.contains(QStringLiteral("2024")) && rights.contains(QStringLiteral("Orvane")), qPrintable(rights));

    auto* logo = about.findChild<QLabel*>(QStringLiteral("lblLogo"));
    QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());

    // The licence from the program's resource, read-only.
    auto* eula = about.findChild<QTextEdit*>(QStringLiteral("textEULA"));
    QVERIFY(eula->isReadOnly());
    QVERIFY(eula->toPlainText().contains(QStringLiteral("Halvio End-User Licence Agreement")));
    QVERIFY(eula->toPlainText().contains(QStringLiteral("By installing or using the software you accept this agreement.")));

    auto* updates = about.findChild<QLabel*>(QStringLiteral("lblUpdates"));
    QVERIFY(updates->openExternalLinks());
    QVERIFY(updates->textInteractionFlags().testFlag(Qt::LinksAccessibleByKeyboard));
    QVERIFY(updates->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
    QVERIFY(updates->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(updates->text().contains(QStringLiteral("<a href=\"https://")));
    QVERIFY(updates->text().contains(QStringLiteral("#0000ff")));

    auto* buttons = about.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Close));
}

void TestAboutDialogs::aboutWithoutBuildStamps()
{
    qApp->setProperty("BUILDDATE", QVariant());
    qApp->setProperty("BUILDTIME", QVariant());
    AboutDialog about;
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblBuildDate"))->text(), QStringLiteral("Build -  at "));
    QVERIFY(!about.findChild<QLabel*>(QStringLiteral("lblCopyright"))->text().contains(QRegularExpression(QStringLiteral("\\d"))));
}

void TestAboutDialogs::licenceText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("<p>licence</p>") << QStringLiteral("<p>licence</p>");
    QTest::newRow("utf-8") << QByteArray("<p>Gr\xC3\xBC\xC3\x9F" "e</p>") << QStringLiteral("<p>Grüße</p>");
    // The length must be given: the literal holds a NUL, and without the 26 the array would end at
    // it, leaving nothing after the NUL to cut.
    QTest::newRow("cut at nul") << QByteArray("<p>kept</p>\0<p>dropped</p>", 26) << QStringLiteral("<p>kept</p>");
    // A NUL as the first byte and an empty array both give an empty string; QCOMPARE treats a null
    // and an empty QString as equal.
    QTest::newRow("nul first") << QByteArray("\0rest", 5) << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestAboutDialogs::licenceText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(AboutDialog::licenceText(bytes), expected);
}

void TestAboutDialogs::aboutCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << "button";
    QTest::newRow("escape") << "escape";
    QTest::newRow("window close") << "window";
}

void TestAboutDialogs::aboutCloses()
{
    QFETCH(QString, how);
    AboutDialog about;
    // All three ways must end exec() as Rejected and leave the dialog hidden.
    const int result = execWith(&about, [&about, how] {
        if (how == QLatin1String("button"))
            about.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&about, Qt::Key_Escape);
        else
            about.close();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!about.isVisible());
}

void TestAboutDialogs::aboutAcceptedSlotClosesByName()
{
    // The slot is connected by its name alone; the Close-only box never emits accepted() itself.
    AboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto* buttons = about.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // Invoking the signal by name emits it, which runs the dialog's slot without exec(), so only
    // its visibility can be checked afterwards.
    QVERIFY(QMetaObject::invokeMethod(buttons, "accepted"));
    QVERIFY(!about.isVisible());
}

void TestAboutDialogs::overviewListsCatalogue()
{
    FixedCatalogue catalogue;
    DHExtensionId multi = descriptor(MultiPrimary, QStringLiteral("Main laser"), QStringLiteral("libalpha.so"),
                                     QStringLiteral("2.1"));
    DHExtensionId module = descriptor(DevicePrimary, QStringLiteral("Booster module"), QStringLiteral("libalpha.so"),
                                      QStringLiteral("2.1"));
    // The module gets one device type entry and is nested under the primary, so the catalogue
    // holds two top-level descriptors from two libraries.
    module.deviceTypes.append(DevTypeEntry{0x0042, 0, 0, 0, 0, 0xFFFF});
    multi.children.append(module);
    catalogue.add(multi);
    catalogue.add(descriptor(Tool, QStringLiteral("Log tool"), QStringLiteral("libtools.so"), QStringLiteral("0.9")));

    ExtensionDialog dialog(&catalogue);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Extensions Overview"));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    const QList<QTreeWidget*> trees = dialog.findChildren<QTreeWidget*>();
    QCOMPARE(trees.size(), 1);
    QTreeWidget* tree = trees.first();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QStringList libraries;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        libraries << tree->topLevelItem(i)->text(0);
    // Sorted because the test does not fix the order of the library rows.
    libraries.sort();
    QCOMPARE(libraries, QStringList({QStringLiteral("libalpha.so - 2.1 - Release notes"),
                                     QStringLiteral("libtools.so - 0.9 - Release notes")}));

    // MatchRecursive is needed since the module sits two levels down, under its library's row and
    // then the primary's.
    const QList<QTreeWidgetItem*> booster = tree->findItems(QStringLiteral("Booster module"), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(booster.size(), 1);
    QCOMPARE(booster.first()->parent()->text(0), QStringLiteral("Main laser"));
    QCOMPARE(booster.first()->text(2), QStringLiteral("Device Primary"));
    QVERIFY(!booster.first()->text(1).isEmpty());
    QCOMPARE(tree->findItems(QStringLiteral("Log tool"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
}

void TestAboutDialogs::overviewOpensTwiceIndependently()
{
    FixedCatalogue catalogue;
    catalogue.add(descriptor(Tool, QStringLiteral("Log tool"), QStringLiteral("libtools.so"), QStringLiteral("0.9")));

    // Both dialogs are made on the heap so the first can be deleted before the second is shown,
    // proving the second's tree does not depend on the first.
    auto* first = new ExtensionDialog(&catalogue);
    auto* second = new ExtensionDialog(&catalogue);
    QTreeWidget* firstTree = first->findChild<QTreeWidget*>();
    QTreeWidget* secondTree = second->findChild<QTreeWidget*>();
    QVERIFY(firstTree && secondTree && firstTree != secondTree);

    // The hint asks for 640 x 480, but the shown size is the hint bounded by firstSize.
    QCOMPARE(first->sizeHint(), QSize(640, 480));
    first->show();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QCOMPARE(first->size(), firstSize());
    delete first;

    // The second dialog's tree is its own and outlives the first dialog.
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QCOMPARE(second->size(), firstSize());
    QCOMPARE(secondTree->topLevelItemCount(), 1);
    delete second;
}

void TestAboutDialogs::overviewCloseButton()
{
    FixedCatalogue catalogue;
    ExtensionDialog dialog(&catalogue);
    QTreeWidget* tree = dialog.findChild<QTreeWidget*>();
    QPushButton* close = dialog.findChild<QPushButton*>();
    QVERIFY(tree && close);
    QCOMPARE(close->text(), QStringLiteral("Close"));

    // The checks run inside exec(), once the layout has placed the widgets; a failing QVERIFY only
    // returns from the lambda, so the click is skipped, the 42 timer ends the dialog and the
    // comparison below fails.
    const int result = execWith(&dialog, [&dialog, tree, close] {
        // Under the tree, at its right edge.
        QVERIFY(close->geometry().top() >= tree->geometry().bottom());
        QCOMPARE(close->geometry().right(), tree->geometry().right());
        QVERIFY(close->width() < tree->width());
        close->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
}

// Builds the QApplication the dialogs need and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestAboutDialogs)
#include "tst_aboutdialogs.moc"
