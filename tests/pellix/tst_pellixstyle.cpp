// The application fonts and style sheet: registration, family resolution, and the looks that
// other widgets rely on, checked on rendered pixels.
#include "button.h"
#include "containerwidget.h"
#include "pellixstyle.h"

#include <QtCore/QFile>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <memory>

namespace {

// Every message above debug and info level recorded since initTestCase; it is never cleared, so
// one matching warning fails every later cleanup.
QStringList g_warnings;
// Handler that was installed before ours, so messages still reach the normal output.
QtMessageHandler g_previous = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Warnings, criticals and fatals are recorded; debug and info messages only pass through.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

// Warnings that mean a font, the sheet or one of its images is broken.
QStringList styleWarnings()
{
    QStringList found;
    for (const QString& w : qAsConst(g_warnings)) {
        // Matching is by substring; "Unable to load" must match case exactly, while the other four
        // words are matched ignoring case.
        if (w.contains(QLatin1String("Unable to load")) || w.contains(QLatin1String("font"), Qt::CaseInsensitive)
            || w.contains(QLatin1String("parse"), Qt::CaseInsensitive) || w.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive)
            || w.contains(QLatin1String("image"), Qt::CaseInsensitive))
            found.append(w);
    }
    return found;
}

QColor pixelAt(QWidget* w, QPoint p)
{
    // Renders the widget offscreen at its current size and reads one pixel, so the widget need not
    // be shown.
    return w->grab().toImage().pixelColor(p);
}

} // namespace

class TestPellixStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void fontsResolveToTheLibraryFaces();
    void reloadingKeepsExactlyTheLibraryFonts();
    void styleSheetIsReadWhole();
    void labelFontsByRole_data();
    void labelFontsByRole();
    void buttonColours_data();
    void buttonColours();
    void backgrounds_data();
    void backgrounds();
    void everySheetImageExists();

private:
    // Owns the widget a data row creates, so cleanup deletes it after every row even when a
    // QCOMPARE returns early.
    std::unique_ptr<QWidget> m_host;
};

void TestPellixStyle::initTestCase()
{
    // The handler goes in first so that warnings raised while loading the fonts and applying the
    // sheet are recorded too.
    g_previous = qInstallMessageHandler(recordWarnings);
    Pellix::loadApplicationFonts();
    // Applied application-wide, so every widget polished later in the run takes these rules.
    qApp->setStyleSheet(Pellix::getApplicationStylesheet());
}

void TestPellixStyle::cleanup()
{
    m_host.reset();
    // Every test function and every data row ends by requiring that nothing font-, sheet- or
    // image-related was warned about; the warnings themselves become the failure message.
    QVERIFY2(styleWarnings().isEmpty(), qPrintable(styleWarnings().join(QLatin1Char('\n'))));
}

void TestPellixStyle::fontsResolveToTheLibraryFaces()
{
    // QFontInfo reports the family actually matched, so these checks show that each requested name
    // resolves to a loaded substitute family.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Calibri"))).family(), QStringLiteral("Carlito"));
    QFont black(QStringLiteral("Calibri Black"));
    black.setBold(true);
    QCOMPARE(QFontInfo(black).family(), QStringLiteral("Carlito"));
    QVERIFY(QFontInfo(black).bold());
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Courier New"))).family(), QStringLiteral("Liberation Mono"));
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Consolas"))).family(), QStringLiteral("Liberation Mono"));
    QFont heavy(QStringLiteral("Arial Black"));
    heavy.setBold(true);
    // Font id 1 is expected to hold the display face; a bold request for the heavy name must
    // resolve to that face's first family.
    const QStringList orvane = QFontDatabase::applicationFontFamilies(1);
    QVERIFY(!orvane.isEmpty());
    QCOMPARE(QFontInfo(heavy).family(), orvane.constFirst());
}

void TestPellixStyle::reloadingKeepsExactlyTheLibraryFonts()
{
    QFile extra(QStringLiteral(":/Pellix/fonts/fonts/calibri.ttf"));
    QVERIFY(extra.open(QIODevice::ReadOnly));
    const int extraId = QFontDatabase::addApplicationFontFromData(extra.readAll());
    // Ids 0 to 2 are expected to be taken by the library fonts, so an extra registration gets id 3
    // or higher.
    QVERIFY(extraId >= 3);

    // Loading twice in a row must leave exactly the three library registrations: ids 0 to 2 keep
    // their families, while id 3 and the extra id end up empty.
    Pellix::loadApplicationFonts();
    Pellix::loadApplicationFonts();

    QCOMPARE(QFontDatabase::applicationFontFamilies(0), QStringList{QStringLiteral("Carlito")});
    QVERIFY(!QFontDatabase::applicationFontFamilies(1).isEmpty());
    QCOMPARE(QFontDatabase::applicationFontFamilies(2), QStringList{QStringLiteral("Liberation Mono")});
    QVERIFY(QFontDatabase::applicationFontFamilies(3).isEmpty());
    QVERIFY(QFontDatabase::applicationFontFamilies(extraId).isEmpty());
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Calibri"))).family(), QStringLiteral("Carlito"));
}

void TestPellixStyle::styleSheetIsReadWhole()
{
    const QString sheet = Pellix::getApplicationStylesheet();
    // 1000 characters is a floor that a truncated read would fall below.
    QVERIFY(sheet.size() > 1000);
    // The last rule of the file is there: nothing was cut off.
    QVERIFY(sheet.trimmed().endsWith(QLatin1Char('}')));
    // Equal brace counts show that no rule is cut off in the middle of its block.
    QCOMPARE(sheet.count(QLatin1Char('{')), sheet.count(QLatin1Char('}')));
    // Twice the same text: read afresh, nothing kept between calls.
    QCOMPARE(Pellix::getApplicationStylesheet(), sheet);
}

void TestPellixStyle::labelFontsByRole_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");

    const QString text = QStringLiteral("Carlito");
    // value(0) yields an empty string if id 1 has no family, and the rows using it then fail on
    // the family check.
    const QString display = QFontDatabase::applicationFontFamilies(1).value(0);
    QTest::newRow("title") << "title" << display << 34 << false << QColor(0xC5, 0xC6, 0xC6);
    QTest::newRow("header") << "header" << display << 40 << true << QColor(0xDD, 0xDD, 0xDD);
    QTest::newRow("tiny-header") << "tiny-header" << text << 20 << true << QColor(0xDD, 0xDD, 0xDD);
    QTest::newRow("label") << "label" << text << 20 << false << QColor(0x66, 0x66, 0x66);
    QTest::newRow("text-bold") << "text-bold" << text << 14 << true << QColor(0x44, 0x44, 0x44);
    QTest::newRow("label-limit-ok") << "label-limit-ok" << text << 20 << false << QColor(0x95, 0xD4, 0x00);
}

void TestPellixStyle::labelFontsByRole()
{
    QFETCH(QString, type);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);

    QLabel label(QStringLiteral("Text"));
    label.setProperty("type", type);
    // Polishing applies the sheet rule selected by the type property before the font and palette
    // are read.
    label.ensurePolished();
    const QFontInfo info(label.font());
    QCOMPARE(info.family(), family);
    // The size and boldness are read from the font the sheet set; the family comes from QFontInfo
    // because the name in the sheet must also resolve to a loaded face.
    QCOMPARE(label.font().pixelSize(), pixelSize);
    QCOMPARE(label.font().bold(), bold);
    QCOMPARE(label.palette().color(QPalette::WindowText), colour);
}

void TestPellixStyle::buttonColours_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("checkedColor");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("expected");

    const QColor red(0x87, 0x21, 0x2E);
    // The quick-connect button is a plain red Button of the normal size.
    QTest::newRow("quick connect red") << int(Button::Red) << int(Button::Orange) << false << false << true << red;
    QTest::newRow("red disabled") << int(Button::Red) << int(Button::Orange) << false << false << false << QColor(0x89, 0x5A, 0x60);
    QTest::newRow("grey disabled") << int(Button::Grey) << int(Button::Orange) << false << false << false << QColor(0xDD, 0xDD, 0xDD);
    QTest::newRow("green") << int(Button::Green) << int(Button::Orange) << false << false << true << QColor(0xAB, 0xC2, 0x17);
    // When the button is checkable and checked, the checked colour replaces the base colour in the
    // sampled pixel.
    QTest::newRow("checked takes checked colour") << int(Button::Red) << int(Button::Grey) << true << false << true << QColor(0xC6, 0xC6, 0xC6);
    QTest::newRow("unchecked keeps colour") << int(Button::Red) << int(Button::Grey) << false << false << true << red;
    // Pressed red changes colour, while pressed orange stays the same orange.
    QTest::newRow("red pressed") << int(Button::Red) << int(Button::Orange) << false << true << true << QColor(0xF5, 0x8B, 0x2E);
    QTest::newRow("orange pressed stays orange") << int(Button::Orange) << int(Button::Orange) << false << true << true << QColor(0xED, 0x6E, 0x00);
}

void TestPellixStyle::buttonColours()
{
    QFETCH(int, color);
    QFETCH(int, checkedColor);
    QFETCH(bool, checked);
    QFETCH(bool, pressed);
    QFETCH(bool, enabled);
    QFETCH(QColor, expected);

    auto* button = new Button(QStringLiteral("Connect"));
    // Handing the button to m_host makes cleanup delete it; no widget is shared between rows.
    m_host.reset(button);
    button->setColor(Button::Color(color));
    button->setCheckedColor(Button::Color(checkedColor));
    button->setCheckable(true);
    button->setChecked(checked);
    // setDown gives the pressed look without any mouse event.
    button->setDown(pressed);
    button->setEnabled(enabled);
    // Left of the caption, clear of the rounded corners.
    QCOMPARE(pixelAt(button, QPoint(8, button->height() / 2)), expected);
}

void TestPellixStyle::backgrounds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("container dark") << "dark" << QColor(0xF6, 0xF6, 0xF6);
    QTest::newRow("container light") << "light" << QColor(Qt::white);
    QTest::newRow("widget-color red") << "red" << QColor(0x87, 0x21, 0x2E);
    QTest::newRow("rounded-red button") << "rounded-red" << QColor(0x87, 0x21, 0x2E);
}

void TestPellixStyle::backgrounds()
{
    QFETCH(QString, kind);
    QFETCH(QColor, expected);

    QWidget* w = nullptr;
    // "dark" and "light" test ContainerWidget's background switch, "red" tests the widget-color
    // property on a plain QWidget, and any other kind tests the type property on a push button.
    if (kind == QLatin1String("dark") || kind == QLatin1String("light")) {
        auto* c = new ContainerWidget();
        c->setDarkBackground(kind == QLatin1String("dark"));
        w = c;
    } else if (kind == QLatin1String("red")) {
        w = new QWidget();
        w->setProperty("widget-color", QStringLiteral("red"));
    } else {
        w = new QPushButton(QStringLiteral("OK"));
        w->setProperty("type", kind);
    }
    m_host.reset(w);
    // Sized before grabbing so that point (3, 15) lies inside the widget, near the left edge and
    // clear of any caption.
    w->resize(60, 30);
    QCOMPARE(pixelAt(w, QPoint(3, 15)), expected);
}

void TestPellixStyle::everySheetImageExists()
{
    const QString sheet = Pellix::getApplicationStylesheet();
    // Captures whatever lies between "url(" and the next ")", including any quotes.
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    int count = 0;
    // count is advanced in the loop step, once per match.
    for (auto it = url.globalMatch(sheet); it.hasNext(); ++count) {
        const QString path = it.next().captured(1);
        // Every image must come from the one resource prefix and load as a non-null image; the
        // path is given as the failure message.
        QVERIFY2(path.startsWith(QLatin1String(":/Pellix/images/images/")), qPrintable(path));
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
    // More than 40 matches guards against a pattern that misses most references.
    QVERIFY(count > 40);
    // An image used outside the sheet must load as well, at exactly 157 by 35.
    QVERIFY(!QImage(QStringLiteral(":/Pellix/images/images/marvoLogo.png")).isNull());
    QCOMPARE(QImage(QStringLiteral(":/Pellix/images/images/marvoLogo.png")).size(), QSize(157, 35));
}

QTEST_MAIN(TestPellixStyle)
#include "tst_pellixstyle.moc"
