/*
 * Shared fixtures for the extension tests. Builders make device-type entries and descriptors with
 * fixed defaults. TestExtension counts its hook calls and lets a test set readiness directly, and
 * TestItem is a data item built outside any tree. TestExtension is built with null for every
 * window, panel, handler and controller. A test steers it through public fields: flagsToSet is
 * ORed into each current-item query, and onTurn runs after each turn is counted.
 */
#pragma once

// Small fixtures of the extension tests: an extension with a given descriptor that counts its
// turns and current-item questions, and a tree item without a tree.

#include "dhdataitem.h"
#include "dhextension.h"

#include <functional>

// With defaults, the address range is 0..0 and the firmware range spans 0 to 0xFFFF.
inline DevTypeEntry devEntry(quint16 moduleType, quint8 sysType, quint8 addressMin = 0, quint8 addressMax = 0,
                             quint16 fwMin = 0, quint16 fwMax = 0xFFFF)
{
    DevTypeEntry entry;
    entry.deviceType = moduleType;
    entry.sysType = sysType;
    entry.addressMin = addressMin;
    entry.addressMax = addressMax;
    entry.fwVersionMin = fwMin;
    entry.fwVersionMax = fwMax;
    return entry;
}

// The title is the name plus " title", and the version is the same for every descriptor built
// here.
inline DHExtensionId descriptorOf(int type, const QString& name, const QString& libraryFile = QStringLiteral("Test.dll"))
{
    DHExtensionId descriptor;
    descriptor.type = type;
    descriptor.name = name;
    descriptor.title = name + QStringLiteral(" title");
    descriptor.libraryFile = libraryFile;
    descriptor.version = QStringLiteral("1.0.0.1700");
    return descriptor;
}

class TestExtension : public DHExtension
{
public:
    explicit TestExtension(const DHExtensionId& descriptor, DHDataItem* dataItem = nullptr, QObject* parent = nullptr)
        : DHExtension(nullptr, nullptr, nullptr, nullptr, nullptr, dataItem, parent)
        , descriptor(descriptor)
    {
    }

    DHExtensionId extGetExtensionId() override { return descriptor; }

    // Uses OR so flags set earlier in the same query are kept. lastChain and lastSource hold only
    // the most recent call.
    void extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags) override
    {
        ++currentCalls;
        lastChain = chain;
        lastSource = sourceItem;
        flags |= flagsToSet;
    }

    void extMainLoop() override
    {
        ++turns;
        // onTurn is optional; when empty, a turn only raises the count.
        if (onTurn)
            onTurn(this);
    }

    void setReady(bool ready)
    {
        // extReady is set before the signal, so a slot that reads it sees the new state.
        extReady = ready;
        emit sigExtReadyChanged(ready);
    }

    DHExtensionId descriptor;
    int turns = 0;
    int currentCalls = 0;
    tChains lastChain = StatusChain;
    DHDataItem* lastSource = nullptr;
    DHDataItem::ExtCurrentFlags flagsToSet;
    std::function<void(TestExtension*)> onTurn;
};

class TestItem : public DHDataItem
{
public:
    explicit TestItem(QObject* owner)
        : DHDataItem(nullptr, owner)
    {
    }
};
