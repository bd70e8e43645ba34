#pragma once

// A watch on every widget that becomes a shown window, keeping those that the program never
// means to open. A widget shown before a layout (or a parent) takes it gets a native window of
// its own for that moment: under a window manager it is mapped, framed with a title bar in a
// corner of the screen, and destroyed again once the layout reparents it.
//
// A window is the program's own when it is a titled main window, dialog, message box or tool
// window, a pop-up or tool tip (menus, combo box lists, completers), or drawn without a frame by
// the program itself (a field's pop-up slider, a drop-down). A widget that a
// graphics scene draws (a chart's tool bar) is no window on the screen. Header-only.

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class WindowWatch : public QObject
{
public:
    // Watches from now on, every widget of the application.
    WindowWatch() { qApp->installEventFilter(this); }
    ~WindowWatch() override { qApp->removeEventFilter(this); }

    // Whether a window shown is one the program opens on purpose.
    static bool meant(const QWidget* window)
    {
        switch (window->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
            return true;
        default:
            break;
        }
        if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
            return true;
        // A window with a title bar: titled, and made to be a window. A widget that is a window
        // only for want of a parent is of the plain window type, whatever title it was given.
        if (window->windowTitle().isEmpty())
            return false;
        return window->windowType() == Qt::Dialog || window->windowType() == Qt::Tool
               || window->inherits("QMainWindow") || window->inherits("QDialog");
    }

    // Called with each of the program's own windows when it is shown (after it is recorded), for
    // a test that closes the dialogs it opens.
    void onMeantWindow(std::function<void(QWidget*)> shown) { m_onMeant = std::move(shown); }

    // The windows seen that the program did not mean to open, each described when shown: its
    // class, object name, size and texts, and where it is now (the widgets it lies in, up to its
    // window), which names the view that built it.
    QStringList strays() const
    {
        QStringList described;
        for (const Stray& stray : m_strays) {
            QString now = QStringLiteral("gone since");
            if (stray.widget)
                now = QStringLiteral("now in ") + placeOf(stray.widget);
            described << stray.atShow + QStringLiteral("; ") + now;
        }
        return described;
    }

    // How many of the program's own windows were shown.
    int meantShown() const { return m_meantShown; }

    void clear()
    {
        m_strays.clear();
        m_meantShown = 0;
    }

    // A widget named by its class and object name.
    static QString nameOf(const QWidget* widget)
    {
        QString name = QString::fromLatin1(widget->metaObject()->className());
        if (!widget->objectName().isEmpty())
            name += QStringLiteral(" \"%1\"").arg(widget->objectName());
        return name;
    }

    // The widgets above this one, nearest first, up to its window.
    static QString placeOf(const QWidget* widget)
    {
        QStringList chain;
        for (const QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
            chain << nameOf(above);
            if (above->isWindow())
                break;
        }
        return chain.isEmpty() ? QStringLiteral("no parent") : chain.join(QStringLiteral(" < "));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && !widget->testAttribute(Qt::WA_DontShowOnScreen)) {
                if (meant(widget)) {
                    ++m_meantShown;
                    if (m_onMeant)
                        m_onMeant(widget);
                } else {
                    m_strays.append({widget, describe(widget)});
                }
            }
        }
        return false;
    }

private:
    struct Stray
    {
        QPointer<QWidget> widget;
        QString atShow;
    };

    static QString describe(const QWidget* widget)
    {
        QStringList texts;
        for (const QLabel* label : widget->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        for (const QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
            if (!button->text().isEmpty())
                texts << button->text();
        }
        if (auto* label = qobject_cast<const QLabel*>(widget))
            texts.prepend(label->text());
        if (auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts.prepend(button->text());
        QString text = texts.mid(0, 4).join(QStringLiteral(" | "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QStringLiteral("%1 %2x%3 [%4]")
            .arg(nameOf(widget))
            .arg(widget->width())
            .arg(widget->height())
            .arg(text);
    }

    QList<Stray> m_strays;
    int m_meantShown = 0;
    std::function<void(QWidget*)> m_onMeant;
};
