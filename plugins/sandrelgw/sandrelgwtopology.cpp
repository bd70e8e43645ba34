/*
 * Decodes the reply of register 0x7C into records and answers lookups over them in reply order, so
 * the first matching record wins. buildTree climbs parents with indexOfAddress, then descends with
 * addChildNodes, which recurses through indexOfChild. Both walks are capped, so a looping or
 * overdeep reply gives null rather than running on.
 */
#include "sandrelgwtopology.h"

#include "kvdevice.h"
#include "kvregisterhelper.h"

namespace {

// Parent steps allowed above the start address. With A and B each other's parent, the 64th step
// returns null.
constexpr int kMaxClimb = 63;
// Deepest child level. The root is level 0, so a tree has at most 16 levels.
constexpr int kMaxLevel = 15;

bool visible(const TopologyRecord& record, bool flaggedOnly)
{
    return !flaggedOnly || record.flag;
}

} // namespace

void TopologyList::decode(const QByteArray& reply)
{
    clear();
    const int entries = reply.size() / 3;
    for (int i = 0; i < entries; ++i) {
        TopologyRecord record;
        record.parentAddress = quint8(reply.at(3 * i));
        record.address = quint8(reply.at(3 * i + 1));
        // Any nonzero flag byte counts as set.
        record.flag = reply.at(3 * i + 2) != 0;
        if (record.parentAddress != 0 && record.address != 0)
            append(record);
    }
}

int TopologyList::indexOfAddress(quint8 address, bool flaggedOnly) const
{
    for (int i = 0; i < size(); ++i) {
        if (at(i).address == address && visible(at(i), flaggedOnly))
            return i;
    }
    return -1;
}

int TopologyList::indexOfChild(quint8 parentAddress, bool flaggedOnly, int n) const
{
    for (int i = 0; i < size(); ++i) {
        // n is decremented only when the record matches, because && stops early, so n counts
        // matching records only.
        if (at(i).parentAddress == parentAddress && visible(at(i), flaggedOnly) && n-- == 0)
            return i;
    }
    return -1;
}

std::unique_ptr<TopologyNode> TopologyList::buildTree(quint8 address, bool flaggedOnly) const
{
    quint8 top = address;
    for (int climbs = 0;; ++climbs) {
        const int index = indexOfAddress(top, flaggedOnly);
        // A module without a visible record is itself the top.
        if (index < 0 || at(index).parentAddress == 0)
            break;
        if (climbs == kMaxClimb)
            return nullptr;
        top = at(index).parentAddress;
    }
    auto root = std::make_unique<TopologyNode>();
    root->address = top;
    if (!addChildNodes(root.get(), flaggedOnly, 0))
        return nullptr;
    return root;
}

bool TopologyList::addChildNodes(TopologyNode* node, bool flaggedOnly, int level) const
{
    for (int n = 0;; ++n) {
        const int index = indexOfChild(node->address, flaggedOnly, n);
        if (index < 0)
            return true;
        if (level + 1 > kMaxLevel)
            return false;
        auto child = std::make_unique<TopologyNode>();
        child->address = at(index).address;
        child->parent = node;
        TopologyNode* added = child.get();
        node->children.push_back(std::move(child));
        // A failure further down aborts the whole build, and buildTree's unique_ptr frees the
        // partial tree.
        if (!addChildNodes(added, flaggedOnly, level + 1))
            return false;
    }
}

SkelvinDevice::SkelvinDevice() = default;

SkelvinDevice::~SkelvinDevice() = default;

void SkelvinDevice::slotSetInputPowerSetpoint(double value)
{
    // A proxy with no setpoint helper, or whose helper was deleted, ignores the value.
    if (m_setpoint)
        m_setpoint->slotWriteValue(value);
}
