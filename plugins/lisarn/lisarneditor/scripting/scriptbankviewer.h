#pragma once

#include "scriptdata.h"

#include <QMainWindow>

#include <array>

class QComboBox;
class QListWidget;
class QPushButton;

// A diagnostic window that shows the compiled records of the eight script banks as
// hexadecimal text, one row per line of the selected bank. It keeps its own copy of the banks,
// filled record by record.
class ScriptBankViewer : public QMainWindow
{
    Q_OBJECT

public:
    explicit ScriptBankViewer(QWidget* parent = nullptr);
    ~ScriptBankViewer() override;

    // The text of one row: the line number right-justified to width 3 and the record's bytes.
    static QString rowText(int lineNmb, const tScriptData& record);

public slots:
    void slotScriptArrayChanged(int bankId, int lineNmb, tScriptData scriptData);

private slots:
    void bankCurrentChanged(int index);
    void bankClearClicked(bool checked);

private:
    QComboBox* bankSelector = nullptr;
    QPushButton* clearButton = nullptr;
    QListWidget* lineList = nullptr;
    std::array<tScriptDataBank, MAXBANKS> banks{};
};
