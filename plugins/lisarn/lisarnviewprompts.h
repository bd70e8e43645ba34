#pragma once

#include <QString>

#include <functional>

// The modal boxes of the Lisarn control view, in one place so that tests can answer them.
// Every member left empty falls back to the standard box.
struct LisarnViewPrompts
{
    // A modal box without parent window and icon, with an OK button; returns when it is closed.
    std::function<void(const QString& text)> notice;

    // The prompts in use.
    static const LisarnViewPrompts& current();
    static void set(const LisarnViewPrompts& prompts);

    // Runs notice, or the standard box when it is empty.
    static void showNotice(const QString& text);
};
