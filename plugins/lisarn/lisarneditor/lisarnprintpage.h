#pragma once

#include <QWidget>

class QVBoxLayout;

// A widget page of script lines laid out as numbered rows, kept at the top.
class LisarnPrintPage : public QWidget
{
    Q_OBJECT

public:
    LisarnPrintPage(int number, QWidget* parent = nullptr);

    int number() const { return m_number; }
    void addLine(int number, const QString& text);

private:
    int m_number;
    QVBoxLayout* m_lines = nullptr;
};
