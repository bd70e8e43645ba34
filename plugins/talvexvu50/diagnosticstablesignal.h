#pragma once

#include <QObject>

// A relay with one signal, so several widgets can ask for the same action.
class DiagnosticsTableSignal : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void signal();
};

// A relay with a state: every setVisible announces it, also when it did not change.
class DiagnosticsTableVisibilitySignal : public QObject
{
    Q_OBJECT

public:
    explicit DiagnosticsTableVisibilitySignal(bool visible = false, QObject* parent = nullptr)
        : QObject(parent)
        , m_visible(visible)
    {
    }
    bool isVisible() const { return m_visible; }

signals:
    void signalSetVisible(bool visible);

public slots:
    void setVisible(bool visible)
    {
        m_visible = visible;
        emit signalSetVisible(visible);
    }

private:
    bool m_visible;
};
