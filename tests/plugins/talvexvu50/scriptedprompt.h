#pragma once

#include "talvexvu50prompt.h"

#include <QList>
#include <QStringList>

// Answers the panel's questions in place of a person and records what was asked.
class ScriptedPrompt : public TalvexVU50Prompt
{
public:
    struct Record
    {
        QStringList texts;
        QList<QMessageBox::StandardButtons> buttons;
        QList<QMessageBox::StandardButton> defaults;
        QList<QMessageBox::StandardButton> escapes;
        QStringList offeredTexts;
    };

    // The record outlives the prompt, which the view owns. An accepted text question returns
    // enteredText, or the offered text unchanged when enteredText is null (OK pressed at once).
    ScriptedPrompt(Record* record, QMessageBox::StandardButton answer, bool acceptText = true,
                   QString enteredText = QString())
        : m_record(record)
        , m_answer(answer)
        , m_acceptText(acceptText)
        , m_enteredText(std::move(enteredText))
    {
    }

    QMessageBox::StandardButton ask(const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    QMessageBox::StandardButton escapeButton) override
    {
        m_record->texts.append(text);
        m_record->buttons.append(buttons);
        m_record->defaults.append(defaultButton);
        m_record->escapes.append(escapeButton);
        return buttons.testFlag(m_answer) ? m_answer : escapeButton;
    }

    bool askText(const QString& label, QString& text) override
    {
        m_record->texts.append(label);
        m_record->offeredTexts.append(text);
        if (m_acceptText && !m_enteredText.isNull())
            text = m_enteredText;
        return m_acceptText;
    }

private:
    Record* m_record;
    QMessageBox::StandardButton m_answer;
    bool m_acceptText;
    QString m_enteredText;
};
