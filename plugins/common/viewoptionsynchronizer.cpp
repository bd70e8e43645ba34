/*
 * Shares a table of boolean view options and chosen indexes among views. Each option's value is
 * stored and sent by signal name through QMetaObject::invokeMethod. The settings group is read
 * once index options have been added and written back in the destructor. applySettings replays the
 * control page and the options.
 */
#include "viewoptionsynchronizer.h"

// Only the pointer to the table is kept, so the table must outlive this object. Values start at
// their table defaults.
ViewOptionSynchronizer::ViewOptionSynchronizer(const QString& name, const Option* options, int count, QObject* parent)
    : DHExtSynchronizer(parent)
    , m_options(options)
{
    this->name = name;
    m_values.resize(count);
    for (int i = 0; i < count; ++i)
        m_values[i] = options[i].byDefault;
}

ViewOptionSynchronizer::~ViewOptionSynchronizer()
{
    // Settings are saved when the object is destroyed.
    writeSettings();
}

void ViewOptionSynchronizer::readSettings()
{
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    m_controlPage = settings.value(QStringLiteral("controlPage"), 0).toInt();
    for (int i = 0; i < m_values.size(); ++i)
        m_values[i] = settings.value(QLatin1String(m_options[i].key), m_options[i].byDefault).toBool();
    // Index options added after this call keep the value 0 until the next read.
    for (int i = 0; i < m_indexOptions.size(); ++i)
        m_indexValues[i] = settings.value(QLatin1String(m_indexOptions.at(i).key), 0).toInt();
    settings.endGroup();
}

void ViewOptionSynchronizer::writeSettings()
{
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    settings.setValue(QStringLiteral("controlPage"), m_controlPage);
    for (int i = 0; i < m_values.size(); ++i)
        settings.setValue(QLatin1String(m_options[i].key), m_values.at(i));
    for (int i = 0; i < m_indexOptions.size(); ++i)
        settings.setValue(QLatin1String(m_indexOptions.at(i).key), m_indexValues.at(i));
    settings.endGroup();
}

void ViewOptionSynchronizer::applySettings()
{
    // Stored indexes are not replayed here; a product sends them with emitIndex.
    emit sigControlPage(m_controlPage);
    for (int i = 0; i < m_values.size(); ++i)
        emitOption(i);
}

void ViewOptionSynchronizer::setControlPage(int index)
{
    m_controlPage = index;
    emit sigControlPage(index);
}

void ViewOptionSynchronizer::storeOption(int index, bool value)
{
    // Out-of-range indexes are ignored and nothing is sent.
    if (index < 0 || index >= m_values.size())
        return;
    m_values[index] = value;
    emitOption(index);
}

void ViewOptionSynchronizer::emitOption(int index)
{
    // The signal is called synchronously by name. If no bool signal of that name exists on the
    // object, the call fails and nothing is sent.
    QMetaObject::invokeMethod(this, m_options[index].signal, Qt::DirectConnection, Q_ARG(bool, m_values.at(index)));
}

int ViewOptionSynchronizer::addIndexOptions(const IndexOption* options, int count)
{
    // Positions continue across calls. For example, adding 2 and then 1 returns 0 and then 2.
    const int first = m_indexOptions.size();
    for (int i = 0; i < count; ++i) {
        m_indexOptions.append(options[i]);
        m_indexValues.append(0);
    }
    return first;
}

void ViewOptionSynchronizer::storeIndex(int position, int value, SignalOrder order)
{
    if (position < 0 || position >= m_indexValues.size())
        return;
    m_indexValues[position] = value;
    emitIndex(position, order);
}

void ViewOptionSynchronizer::emitIndex(int position, SignalOrder order)
{
    const IndexOption& entry = m_indexOptions.at(position);
    const int value = m_indexValues.at(position);
    // With SignalFirst, the signal goes before alsoSignal. A null name is skipped, so an entry
    // with one signal sends once.
    const char* first = order == SignalFirst ? entry.signal : entry.alsoSignal;
    const char* second = order == SignalFirst ? entry.alsoSignal : entry.signal;
    for (const char* signal : {first, second}) {
        if (signal)
            QMetaObject::invokeMethod(this, signal, Qt::DirectConnection, Q_ARG(int, value));
    }
}
