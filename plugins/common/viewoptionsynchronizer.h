#pragma once

#include "dhextsynchronizer.h"
#include "dhsettings.h"
#include "devicehandlerdata.h"

#include <QString>
#include <QVector>

// View options that every view of one extension identifier shares, described by a table: the
// last chosen control page ("controlPage", default 0) and a list of shown-or-hidden options,
// each with its settings key, its default and the signal (of the product's class, one bool
// argument) that sends it to the views. A view's report is stored and sent to every attached
// view; the options live in the settings group "Synchronizers/<name>", read when the object is
// registered and written when it goes. A product may add chosen indexes (a scale, a unit) the
// same way: a key (default 0) and the signal, or two signals, that send the index.
class ViewOptionSynchronizer : public DHExtSynchronizer
{
    Q_OBJECT

public:
    struct Option
    {
        const char* key;
        bool byDefault;
        const char* signal; // the signal's name, without arguments
    };

    // A chosen index: its settings key and the signal (one int argument) that sends it, and
    // optionally a second signal that sends the same index (two choices that share one key).
    struct IndexOption
    {
        const char* key;
        const char* signal;
        const char* alsoSignal;
    };
    // Which of an index's two signals a store sends first.
    enum SignalOrder { SignalFirst, AlsoSignalFirst };

    ViewOptionSynchronizer(const QString& name, const Option* options, int count, QObject* parent = nullptr);
    ~ViewOptionSynchronizer() override;

    void readSettings() override;
    void writeSettings() override;
    // The control page, then every option in table order.
    void applySettings() override;

    int controlPage() const { return m_controlPage; }
    bool option(int index) const { return m_values.value(index); }
    int optionCount() const { return m_values.size(); }
    int indexOption(int position) const { return m_indexValues.value(position); }

    // Adds chosen indexes to the table, before the settings are read; returns the position of the
    // first.
    int addIndexOptions(const IndexOption* options, int count);

signals:
    void sigControlPage(int index);

public slots:
    void setControlPage(int index);

protected:
    // Stores a view's report and sends it to every view, also when nothing changed.
    void storeOption(int index, bool value);
    // Stores a view's chosen index and sends it with its signal(s), also when nothing changed.
    void storeIndex(int position, int value, SignalOrder order = SignalFirst);
    // Sends the stored index with its signal(s).
    void emitIndex(int position, SignalOrder order = SignalFirst);

private:
    void emitOption(int index);

    const Option* m_options;
    int m_controlPage = 0;
    QVector<bool> m_values;
    QVector<IndexOption> m_indexOptions;
    QVector<int> m_indexValues;
};

// The synchroniser of that name in the device tree's registry; when there is none, a new one
// from create, given the name and its stored settings, and registered. Null without a tree or
// when the registered one is of another class.
template <typename T, typename Create>
T* obtainSynchronizer(DeviceHandlerData* tree, const QString& name, Create create)
{
    if (!tree)
        return nullptr;
    if (DHExtSynchronizer* existing = tree->extSynchronizerGet(name))
        return qobject_cast<T*>(existing);
    T* made = create();
    made->name = name;
    made->readSettings();
    tree->extSynchronizerAdd(made);
    return made;
}
