#pragma once

#include <QCompleter>

// A completer over the script model's tree. Its completion prefix is a path of token names
// joined by "|" (the words matched so far and the word being typed), which it walks down the
// tree: every part but the last selects a row by its name, the last filters the rows below.
class ScriptCompleter : public QCompleter
{
    Q_OBJECT

public:
    explicit ScriptCompleter(QObject* parent = nullptr);
    ScriptCompleter(QAbstractItemModel* model, QObject* parent = nullptr);

    // The current completion prefix split at "|"; the argument is not used.
    QStringList splitPath(const QString& path) const override;
};
