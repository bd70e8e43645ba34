#include "pellixstyle.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QtDebug>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>

namespace Pellix {

namespace {

struct LibraryFont
{
    const char* file;     // name inside the font resource folder
    const char* roleName; // family name the sheet and the painters ask for
    const char* otherRoleName; // a second family name resolved to the same face; or null
};

// Registration order is part of the contract: the text face first.
const LibraryFont kFonts[] = {
    {"calibri.ttf", "Calibri", "Calibri Black"}, // the heavy name, used in bold
    {"Orvane.ttf", "Arial Black", nullptr},
    {"Melqui.ttf", "Courier New", "Consolas"}, // the monospace face of the lists
};

// Lets the role name resolve to the registered face. A platform that has a face of the role
// name keeps using it: substitutes are only consulted when the family itself is missing.
void mapRoleName(const QString& roleName, int fontId)
{
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    if (families.isEmpty())
        return;
    const QString family = families.constFirst();
    if (family.compare(roleName, Qt::CaseInsensitive) == 0)
        return;
    QFont::insertSubstitution(roleName, family);
}

} // namespace

void loadApplicationFonts()
{
    QFontDatabase::removeAllApplicationFonts();
    for (const LibraryFont& font : kFonts) {
        const QString name = QString::fromLatin1(font.file);
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/Pellix/fonts/fonts/") + name);
        if (id < 0) {
            qWarning().noquote() << QStringLiteral("Unable to load %1").arg(name);
            continue;
        }
        mapRoleName(QString::fromLatin1(font.roleName), id);
        if (font.otherRoleName)
            mapRoleName(QString::fromLatin1(font.otherRoleName), id);
    }
}

QString getApplicationStylesheet()
{
    QFile file(QStringLiteral(":/Pellix/css/stylesheet.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("Failed to open the stylesheet.qss, check the resource path");
        return QString();
    }
    const QByteArray bytes = file.readAll();
    // The text ends at the first zero byte, should the resource carry one.
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

} // namespace Pellix
