/*
 * Keeps one process-wide set of view prompts in a function-local static, made on first use, which
 * current reads and set overwrites; showNotice runs the stored notice hook or, when that is empty,
 * a plain-text box with an OK button.
 */
#include "lisarnviewprompts.h"

#include <QMessageBox>

namespace {

LisarnViewPrompts& storedPrompts()
{
    static LisarnViewPrompts prompts;
    return prompts;
}

} // namespace

const LisarnViewPrompts& LisarnViewPrompts::current()
{
    return storedPrompts();
}

void LisarnViewPrompts::set(const LisarnViewPrompts& prompts)
{
    storedPrompts() = prompts;
}

void LisarnViewPrompts::showNotice(const QString& text)
{
    // A copy, so that a prompt may replace the prompts while it runs.
    const std::function<void(const QString&)> notice = current().notice;
    if (notice) {
        notice(text);
        return;
    }
    QMessageBox box;
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
