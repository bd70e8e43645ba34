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
// registered and written when it goes.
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

    ViewOptionSynchronizer(const QString& name, const Option* options, int count, QObject* parent = nullptr);
    ~ViewOptionSynchronizer() override;

    void readSettings() override;
    void writeSettings() override;
    // The control page, then every option in table order.
    void applySettings() override;

    int controlPage() const { return m_controlPage; }
    bool option(int index) const { return m_values.value(index); }
    int optionCount() const { return m_values.size(); }

signals:
    void sigControlPage(int index);

public slots:
    void setControlPage(int index);

protected:
    // Stores a view's report and sends it to every view, also when nothing changed.
    void storeOption(int index, bool value);

private:
    void emitOption(int index);

    const Option* m_options;
    int m_controlPage = 0;
    QVector<bool> m_values;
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
