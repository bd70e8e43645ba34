#include "fluorophoretextedit.h"

FluorophoreTextEdit::FluorophoreTextEdit(const QString& text, QWidget* parent)
    : QTextEdit(parent)
{
    // Descriptions come from files, links and users: never read them as markup.
    setAcceptRichText(false);
    setPlainText(text);
}

FluorophoreTextEdit::FluorophoreTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
}
