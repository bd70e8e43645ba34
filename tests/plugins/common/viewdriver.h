#pragma once

#include "testwaits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// A named part of a view; the test stops when it is missing.
template<typename T>
T* part(QObject& view, const char* name)
{
    T* child = view.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// Answers modal dialogs the way a user would: runs an action on the next modal window that
// opens (polled every 10 ms, given up after the tests' default wait: a loaded machine may take
// seconds to show a file chooser).
inline void onNextModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer();
    timer->setInterval(10);
    const QDeadlineTimer deadline(HALVIO_TEST_WAIT_MS);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, action]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Clicks the button with the caption on a window; false when there is none.
inline bool clickButton(QWidget* window, const QString& caption)
{
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        if (text == caption) {
            button->click();
            return true;
        }
    }
    return false;
}

inline void answerNextModal(const QString& caption)
{
    onNextModal([caption](QWidget* window) { clickButton(window, caption); });
}

// Replaces the field's text by typing as a user does, then confirms it with Return.
inline void typeAndConfirm(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    field->home(false);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The arguments of one call of a spied signal as numbers (the bytes of an address, a port).
inline QList<int> bytesOf(const QSignalSpy& spy, int call = 0)
{
    QList<int> out;
    for (const QVariant& v : spy.at(call))
        out << v.toInt();
    return out;
}
