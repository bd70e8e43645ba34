/*
 * Out-of-line constructor and destructor of the abstract option-page base class, which passes the
 * parent on to QObject.
 */
#include "optionwidgetinterface.h"

OptionWidgetInterface::OptionWidgetInterface(QObject* parent)
    : QObject(parent)
{
}

OptionWidgetInterface::~OptionWidgetInterface() = default;
