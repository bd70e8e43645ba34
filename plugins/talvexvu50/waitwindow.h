#pragma once

#include <QDialog>

class Button;
class ProgressTicker;
class QLabel;

// A small modal window that blocks its caller while the laser does something that takes
// seconds: a header, a message, a bar counting the seconds and a Cancel button. The caller
// opens it with showAndWait and, once it returns, checks its own state again; a checker
// connected to sigTickChecker closes it with closeWindow when the condition is met. The window
// never has a Qt parent: it is a top-level dialog owned by whoever holds it.
class WaitWindow : public QDialog
{
    Q_OBJECT

public:
    explicit WaitWindow(QWidget* parent = nullptr);

    // Builds the content; called once, after construction, so that the texts come from the
    // subclass.
    void initWindow();
    // Shows the window modally with a ticker of the given seconds; returns QDialog's result.
    int showAndWait(int seconds);
    void closeWindow();
    void updateText();
    void setFinished(bool finished);

    bool isFinished() const { return m_finished; }
    ProgressTicker* ticker() const { return m_ticker; }
    QLabel* messageLabel() const { return m_messageLabel; }
    Button* button() const { return m_button; }

    virtual void prepareWindow();
    virtual QString waitText() const = 0;
    virtual QString waitTitle() const;

signals:
    void sigTickChecker();

protected slots:
    virtual void slotTimeElapsed();

private:
    ProgressTicker* m_ticker = nullptr;
    QLabel* m_messageLabel = nullptr;
    Button* m_button = nullptr;
    bool m_finished = false;
};
