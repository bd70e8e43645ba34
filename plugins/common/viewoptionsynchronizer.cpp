#include "viewoptionsynchronizer.h"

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
    writeSettings();
}

void ViewOptionSynchronizer::readSettings()
{
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    m_controlPage = settings.value(QStringLiteral("controlPage"), 0).toInt();
    for (int i = 0; i < m_values.size(); ++i)
        m_values[i] = settings.value(QLatin1String(m_options[i].key), m_options[i].byDefault).toBool();
    settings.endGroup();
}

void ViewOptionSynchronizer::writeSettings()
{
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    settings.setValue(QStringLiteral("controlPage"), m_controlPage);
    for (int i = 0; i < m_values.size(); ++i)
        settings.setValue(QLatin1String(m_options[i].key), m_values.at(i));
    settings.endGroup();
}

void ViewOptionSynchronizer::applySettings()
{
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
    if (index < 0 || index >= m_values.size())
        return;
    m_values[index] = value;
    emitOption(index);
}

void ViewOptionSynchronizer::emitOption(int index)
{
    QMetaObject::invokeMethod(this, m_options[index].signal, Qt::DirectConnection, Q_ARG(bool, m_values.at(index)));
}
