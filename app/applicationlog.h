#pragma once

#include <QWidget>

class QPlainTextEdit;
class QResizeEvent;
class QShowEvent;
class QToolButton;

// Viewer of the application log: shows the log's shared document, with buttons to clear, save
// and print it. Follows new lines only while the user leaves the scroll bar at its bottom.
class ApplicationLog : public QWidget
{
    Q_OBJECT

public:
    explicit ApplicationLog(QWidget* parent = nullptr);

    // Wide enough for a time-stamped line: the dock's first and default width.
    QSize sizeHint() const override;

    QPlainTextEdit* textEdit() const { return plainTextEdit; }
    bool autoScroll() const { return autoScrollEnabled; }

public slots:
    void onToolButtonClear_clicked();
    void onToolButtonPrint_clicked();
    void onToolButtonSave_clicked();
    void onVScrollChanged(int value);
    void onTextChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupForm();
    void scrollToBottom();

    QToolButton* toolButtonClear = nullptr;
    QToolButton* toolButtonSave = nullptr;
    QToolButton* toolButtonPrint = nullptr;
    QPlainTextEdit* plainTextEdit = nullptr;
    bool autoScrollEnabled = true;
};
