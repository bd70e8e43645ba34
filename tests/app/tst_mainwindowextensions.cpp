// The main window with a plug-ins folder that holds a text file, a library that is no plug-in
// and a real plug-in: the window comes up and the extensions overview lists the plug-in.

#include "extensiondialog.h"
#include "kvappdatafolder.h"
#include "mainwindow.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

QString testPluginPath(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../testplugins/dravik"))
        .absoluteFilePath(QStringLiteral("lib%1.so").arg(name));
}

} // namespace

class TestMainWindowExtensions : public QObject
{
    Q_OBJECT

private slots:
    void overviewListsThePluginAmongOtherFiles();
};

void TestMainWindowExtensions::overviewListsThePluginAmongOtherFiles()
{
    setApplicationIdentity();
    const QString plugins = KVAppDataFolder::subFolder(QStringLiteral("Orvane/Halvio/Plugins"), true);
    QVERIFY(!plugins.isEmpty());
    QDir(plugins).removeRecursively();
    QVERIFY(QDir().mkpath(plugins));
    {
        QFile text(plugins + QStringLiteral("/notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("just text\n");
    }
    QVERIFY2(QFile::copy(testPluginPath(QStringLiteral("dravik_notaplugin")), plugins + QStringLiteral("/libnotaplugin.so")),
             "the dravik test plug-ins are not built");
    QVERIFY(QFile::copy(testPluginPath(QStringLiteral("dravik_testplugin_a")), plugins + QStringLiteral("/libtestplugin.so")));

    MainWindow window;
    window.show();

    // The overview runs modally; read it while it is up, then close it.
    QStringList listed;
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<ExtensionDialog*>(modal);
        if (!dialog) {
            if (modal)
                modal->close();
            return;
        }
        seen = true;
        if (auto* tree = dialog->findChild<QTreeWidget*>()) {
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                listed << tree->topLevelItem(i)->text(0);
        }
        dialog->reject();
    });
    window.showExtensionsDialog();
    QVERIFY(seen);
    // The product plug-ins of the program's own folder are listed too; of the user folder's
    // files only the plug-in.
    const int programPlugins =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/Plugins")).entryList(QDir::Files).size();
    QVERIFY2(listed.size() == 1 + programPlugins, qPrintable(listed.join(QLatin1Char('|'))));
    QCOMPARE(listed.filter(QStringLiteral("TestPlugin.dll")).size(), 1);
    QVERIFY2(!listed.contains(QString()), "a plug-in has no name in the overview");
}

QTEST_MAIN(TestMainWindowExtensions)
#include "tst_mainwindowextensions.moc"
