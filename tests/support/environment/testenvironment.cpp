// Linked into every test program (see halvio_add_test): before main() runs, the process gets a
// new, empty home with its own settings, data and cache folders, removed again when the
// process ends. So every run of a test starts from a clean state of its own, whether ctest
// starts it or someone runs the program by hand, however often, and no test reads or writes
// the user's files. Widget tests run on the offscreen platform unless the caller chose one.

#include "testenvironment.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class TestHome
{
public:
    TestHome()
    {
        // A child process a test starts from its own program keeps the environment it is given.
        if (qEnvironmentVariableIsSet(kMarker))
            return;
        m_home.reset(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/halvio-test-XXXXXX")));
        if (!m_home->isValid()) {
            std::fprintf(stderr, "test environment: cannot create a temporary home: %s\n",
                         qPrintable(m_home->errorString()));
            std::exit(2);
        }
        const QDir home(m_home->path());
        const struct
        {
            const char* variable;
            const char* folder;
        } folders[] = {{"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"},
                       {"XDG_CACHE_HOME", ".cache"}};
        for (const auto& f : folders) {
            const QString path = home.absoluteFilePath(QLatin1String(f.folder));
            home.mkpath(path);
            qputenv(f.variable, QFile::encodeName(path));
        }
        // The user's desktop, documents and other standard folders lie below the home.
        qputenv("HOME", QFile::encodeName(home.path()));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv(kMarker, QFile::encodeName(home.path()));
    }

private:
    static constexpr const char* kMarker = "HALVIO_TEST_HOME";
    std::unique_ptr<QTemporaryDir> m_home;
};

const TestHome testHome;

QByteArrayList& debugCategories()
{
    static QByteArrayList names;
    return names;
}

QLoggingCategory::CategoryFilter& rulesFilter()
{
    static QLoggingCategory::CategoryFilter filter = nullptr;
    return filter;
}

void keepDebugFilter(QLoggingCategory* category)
{
    if (rulesFilter())
        rulesFilter()(category);
    if (debugCategories().contains(QByteArray(category->categoryName())))
        category->setEnabled(QtDebugMsg, true);
}

} // namespace

void TestEnvironment::keepDebugOutput(const char* category)
{
    const QByteArray name(category);
    if (debugCategories().contains(name))
        return;
    debugCategories().append(name);
    // Installing the filter runs it once over every category that exists.
    const QLoggingCategory::CategoryFilter previous = QLoggingCategory::installFilter(keepDebugFilter);
    if (previous != keepDebugFilter)
        rulesFilter() = previous;
}
