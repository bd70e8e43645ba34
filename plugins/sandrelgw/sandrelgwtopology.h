#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <memory>
#include <vector>

class KVDevice;
class KVUInt16RegisterHelper;

// One entry of the module topology of a gateway's main device (register 0x7C).
struct TopologyRecord
{
    quint8 address = 0;
    quint8 parentAddress = 0;
    bool flag = false;
};

// One module in a topology tree; a node owns its children.
struct TopologyNode
{
    std::vector<std::unique_ptr<TopologyNode>> children;
    quint8 address = 0;
    TopologyNode* parent = nullptr;
};

// The records of register 0x7C in reply order, with the lookups and the tree built over them.
// With flaggedOnly, records whose flag is clear are invisible to every lookup.
class TopologyList : public QList<TopologyRecord>
{
public:
    // Three bytes per entry (parent, module, flag); trailing bytes are ignored, entries with a
    // zero parent or module address dropped. Replaces the list's contents.
    void decode(const QByteArray& reply);

    int indexOfAddress(quint8 address, bool flaggedOnly) const;
    // The n-th record (from 0) below parentAddress; -1 when there are not that many.
    int indexOfChild(quint8 parentAddress, bool flaggedOnly, int n) const;
    // The tree of the topmost ancestor of address; null when the parents form a loop or the
    // tree would be deeper than 16 levels.
    std::unique_ptr<TopologyNode> buildTree(quint8 address, bool flaggedOnly) const;
    // Adds the node's descendants below it; false past the sixteenth level.
    bool addChildNodes(TopologyNode* node, bool flaggedOnly, int level) const;
};

// Stands between an input-power source module and the gateway view's input-power control. A
// proxy that is bound to no source reports the control as unavailable and writes nothing.
class SkelvinDevice : public QObject
{
    Q_OBJECT

public:
    SkelvinDevice();
    ~SkelvinDevice() override;

signals:
    void signalInputPowerControlAvailable(bool available);
    void signalSetInputPowerParameterSet(int unit, double min, double max, double current, double factoryDefault);
    void signalSetInputPowerSetpoint(double setpoint);

public slots:
    void slotSetInputPowerSetpoint(double value);

private:
    QPointer<KVDevice> m_device;
    QElapsedTimer m_elapsed;
    QPointer<KVUInt16RegisterHelper> m_setpoint;
};
