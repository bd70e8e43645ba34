// ScriptModel: the command tree of the script language and its item model. The parser lives in
// scriptmodelparser.cpp, the decoder in scriptmodeldecoder.cpp.
#include "scriptmodel.h"

#include "scriptitem.h"
#include "treedataitem.h"

#include <QRegularExpression>

#include <limits>

namespace {

// kWord0 to kWord2 are the three low 16-bit words and kHalf0 and kHalf1 the 32-bit halves; with
// kAllBits they are all field masks, so matchesRecord compares no value bits under them.
constexpr quint64 kAllBits = 0xFFFFFFFFFFFFFFFFULL;
constexpr quint64 kWord0 = 0x000000000000FFFFULL;
constexpr quint64 kWord1 = 0x00000000FFFF0000ULL;
constexpr quint64 kWord2 = 0x0000FFFF00000000ULL;
constexpr quint64 kHalf0 = 0x00000000FFFFFFFFULL;
constexpr quint64 kHalf1 = 0xFFFFFFFF00000000ULL;
constexpr quint64 kQuietNaNHigh = 0x7FC0000000000000ULL;
// kLowByte is not a field mask: a token using it compares the low byte of the value with its value
// code, which is how value-side variables are told apart.
constexpr quint64 kLowByte = 0x00000000000000FFULL;
// The largest finite single-precision float, the range limit of unrestricted decimal values.
constexpr double kFloatMax = 3.4028234663852886e38;

// Each kind selects a case of ScriptHighlighter::formatForKind; KindPlain and KindOperator fall to
// its plain default.
enum Kind {
    KindPlain = 0,
    KindCommand = 1,
    KindComment = 2,
    KindOperator = 3,
    KindDecimal = 5,
    KindLine = 6,
    KindVariable = 7,
    KindOption = 8,
    KindFluorophore = 9,
    KindWavelength = 10,
    KindBandwidth = 11,
    KindPower = 12,
    KindWavelengthValue = 13,
    KindBandwidthValue = 14,
    KindPowerValue = 15,
    KindError = 16,
};

// One row of the variable table.
struct VariableEntry
{
    // A null name marks a user variable, whose name variableName builds from id; kind is the
    // highlight kind and toolTip becomes the token's description.
    const char* name;
    quint8 id;
    int kind;
    QString toolTip;
};

// One line per option value 0 to 4, joined with newlines.
QString powerConfigToolTip()
{
    return QStringList{
        QStringLiteral("0: Manual mode - Power output is controlled by the ND filter alone."),
        QStringLiteral("1: Maximum power - ND filter turns to maximum open position - Power setpoint is ignored."),
        QStringLiteral("2: Passive mode - Module makes a \"best guess\" for the ND filter position."),
        QStringLiteral("3: Active mode - Module makes active feedback adjustments, until power is correct."),
        QStringLiteral("4: Continuous active mode - Module makes continuous ND filter adjustments, whenever necessary."),
    }.join(QLatin1Char('\n'));
}

// The variables that "Set" may assign, in tree order.
QList<VariableEntry> assignableVariables()
{
    // 22 entries in all: three filter variables (0x10 to 0x12), VAR1 to VAR16 (0x20 to 0x2F) and
    // three configuration options; the status ids 0x13, 0x16 and 0x18 are not listed, so they can
    // be read and tested but never assigned.
    QList<VariableEntry> list{
        {"Wavelength", 0x10, KindWavelength, QStringLiteral("Center wavelength in nm")},
        {"Bandwidth", 0x11, KindBandwidth, QStringLiteral("Bandwidth in nm")},
        {"Power", 0x12, KindPower, QStringLiteral("Output power level in mW")},
    };
    // n = 1 gives id 0x20, n = 16 gives 0x2F.
    for (int n = 1; n <= 16; ++n)
        list.append({nullptr, quint8(0x20 + n - 1), KindVariable, QStringLiteral("User variable #%1").arg(n)});
    list.append({"PowerConfig", 0x14, KindOption, powerConfigToolTip()});
    list.append({"ShutterConfig", 0x15, KindOption,
                 QStringLiteral("0: Close shutter\n1: Open shutter\n2: Shutter opens and closes automatically")});
    list.append({"TriggerConfig", 0x17, KindOption,
                 QStringLiteral("0: Set trigger output low\n1: Set trigger output high\n2: Set trigger output automatically")});
    return list;
}

QString variableName(const VariableEntry& e)
{
    // Id 0x23 gives "VAR4".
    return e.name ? QString::fromLatin1(e.name) : QStringLiteral("VAR%1").arg(e.id - 0x20 + 1);
}

} // namespace

ScriptModel::ScriptModel(QAbstractItemModel* fluorophoreModel, QObject* parent)
    : QAbstractItemModel(parent)
    , m_fluorophoreModel(fluorophoreModel)
{
    // The tree must exist before the refresh, which fills m_showNamesNode and m_hideNamesNode
    // created while building it.
    registerScriptMetaTypes();
    buildCommandTree();
    refreshFluorophoreScriptItems();
    // Any reset, edit, insertion or removal in the fluorophore table rebuilds the fluorophore
    // tokens.
    if (fluorophoreModel) {
        connect(fluorophoreModel, &QAbstractItemModel::modelReset, this,
                &ScriptModel::refreshFluorophoreScriptItems);
        connect(fluorophoreModel, &QAbstractItemModel::dataChanged, this,
                &ScriptModel::refreshFluorophoreScriptItems);
        connect(fluorophoreModel, &QAbstractItemModel::rowsInserted, this,
                &ScriptModel::refreshFluorophoreScriptItems);
        connect(fluorophoreModel, &QAbstractItemModel::rowsRemoved, this,
                &ScriptModel::refreshFluorophoreScriptItems);
    }
}

ScriptModel::~ScriptModel()
{
    // Fluorophore tokens are created without a QObject parent, so the model deletes them itself;
    // tokens from buildCommandTree have the model as parent.
    qDeleteAll(m_fluorophoreItems);
    m_fluorophoreItems.clear();
}

TreeDataItem* ScriptModel::node(bool needsSeparator, bool mandatory, const QList<ScriptItem*>& items)
{
    // Every node is recorded in m_nodes so nodeOf can reject an internal pointer that is not one
    // of this model's nodes.
    auto* n = new TreeDataItem(needsSeparator, mandatory, items, this);
    m_nodes.insert(n);
    return n;
}

// Each node holds a list of alternative tokens and its children hold what may follow, so a script
// line corresponds to a path starting at a child of m_root.
void ScriptModel::buildCommandTree()
{
    // The arguments come as code and mask per field, unlike the constructor's codes-then-masks
    // order; the value code is always 0.
    const auto command = [this](const QString& name, quint8 cmd, quint8 cmdMask, quint8 idx, quint8 idxMask,
                                quint64 valMask, const QString& tip, int kind) -> ScriptItem* {
        return new ScriptItemCommand(name, cmd, idx, 0, cmdMask, idxMask, valMask, tip, kind, this);
    };
    // Variable tokens ignore the command byte, since both its code and its mask are 0.
    const auto variable = [this](const QString& name, quint8 idx, quint8 idxMask, quint64 val, quint64 valMask,
                                 const QString& tip, int kind) -> ScriptItem* {
        return new ScriptItemVariable(name, 0, idx, val, 0, idxMask, valMask, tip, kind, this);
    };
    // Command code and mask are both cmd: with cmd 0x08 a record matches only when command bit
    // 0x08 is set, with cmd 0 the command is not compared; the index is never compared and the
    // scale is always 1.
    const auto value = [this](const QString& name, quint8 cmd, quint64 val, quint64 valMask, const QString& tip,
                              int kind, double min, double max, bool fixedPoint, int format,
                              bool nanAllowed) -> ScriptItemValue* {
        return new ScriptItemValue(name, cmd, 0, val, cmd, 0, valMask, tip, kind, min, max, fixedPoint, format,
                                   nanAllowed, 1.0, this);
    };
    // Only command bits under cmdMask are compared; with mask 0x07 the operator sits in the
    // command's low three bits.
    const auto op = [this](const QString& name, quint8 cmd, quint8 cmdMask, const QString& tip,
                           bool assignment) -> ScriptItem* {
        return new ScriptItemOperator(name, cmd, 0, 0, cmdMask, 0, 0, tip, KindOperator, assignment, this);
    };
    // An unsigned whole number from 0 to 499, one line of a 500-line bank, in the given value
    // field.
    const auto lineNumber = [&value](quint8 cmd, quint64 mask, const QString& tip) {
        return value(QStringLiteral("*Line"), cmd, 0, mask, tip, KindLine, 0, 499, false,
                     ScriptItemValue::UnsignedInteger, false);
    };

    // m_root's own token is never shown: rows under the invalid index are the tokens of m_root's
    // children.
    m_root = node(false, true, {command(QStringLiteral("Root"), 0, 0, 0, 0, 0, QString(), KindPlain)});

    // Variable tokens: index side (the variable assigned or tested) and value side (a source).
    const QList<VariableEntry> assignable = assignableVariables();
    QList<ScriptItem*> targets;   // index side, for "Set", "If"
    QList<ScriptItem*> userVars;  // index side VAR1..VAR16, for "Delay"
    QList<ScriptItem*> sources;   // "*value" and the value-side variables
    for (const VariableEntry& e : assignable) {
        // Index side: the index byte must equal id (mask 0xFF) and the value is not compared (mask
        // 0 is a field mask).
        ScriptItem* t = variable(variableName(e), e.id, 0xFF, 0, 0, e.toolTip, e.kind);
        targets.append(t);
        if (e.id >= 0x20 && e.id <= 0x2F)
            userVars.append(t);
    }
    // A literal in the low 32-bit half, marked by command bit 0x08, ranging over plus and minus
    // kFloatMax.
    sources.append(value(QStringLiteral("*value"), 0x08, 0, kHalf0, QString(), KindDecimal, -kFloatMax, kFloatMax,
                         false, ScriptItemValue::Decimal, false));
    // Value side: the same variables named by the value's low byte, e.g. "Power" matches a value
    // whose low byte is 0x12; command and index are not compared.
    for (const VariableEntry& e : assignable)
        sources.append(variable(variableName(e), 0, 0, e.id, kLowByte, e.toolTip, e.kind));
    sources.append(variable(QStringLiteral("PowerStatus"), 0, 0, 0x13, kLowByte,
                            QStringLiteral("Measured power level in mW"), KindOption));
    sources.append(variable(QStringLiteral("ShutterStatus"), 0, 0, 0x16, kLowByte,
                            QStringLiteral("ShutterStatus tooltip"), KindOption));
    sources.append(variable(QStringLiteral("TriggerStatus"), 0, 0, 0x18, kLowByte,
                            QStringLiteral("TriggerStatus tooltip"), KindOption));
    // The targets plus the three status variables on the index side, so If can test a status that
    // Set cannot assign.
    QList<ScriptItem*> testable = targets;
    testable.append(variable(QStringLiteral("PowerStatus"), 0x13, 0xFF, 0, 0,
                             QStringLiteral("Measured power level in mW"), KindOption));
    testable.append(variable(QStringLiteral("ShutterStatus"), 0x16, 0xFF, 0, 0, QStringLiteral("ShutterStatus"),
                             KindOption));
    testable.append(variable(QStringLiteral("TriggerStatus"), 0x18, 0xFF, 0, 0, QStringLiteral("TriggerStatus"),
                             KindOption));

    // 1. The empty line (never matched by text).
    m_root->appendChild(node(false, true,
                             {command(QString(), 0x10, 0xF0, 0x00, 0xFF, kAllBits,
                                      QStringLiteral("Nop command, empty line."), KindPlain)}));

    // 2. Comment.
    m_commentItem = command(QStringLiteral("#"), 0x10, 0xF0, 0x01, 0xFF, kAllBits, QStringLiteral("Comment marker."),
                            KindComment);
    // The empty line (index 0x00) and the comment (index 0x01) share command 0x10 under mask 0xF0
    // and differ only in the index byte; kAllBits keeps the value uncompared.
    TreeDataItem* comment = m_root->appendChild(node(false, true, {m_commentItem}));
    comment->appendChild(node(false, false,
                              {new ScriptItemComment(QStringLiteral("*Comment"), 0, 0, 0, 0, 0, 0, QString(),
                                                     KindComment, this)}));

    // 3. Set.
    TreeDataItem* set = m_root->appendChild(
        node(false, true, {command(QStringLiteral("Set"), 0x30, 0xF0, 0, 0, 0,
                                   QStringLiteral("Initialize, Add or Subtract."), KindCommand)}));
    // Set has two children: these 22 targets and, below, Filters with the 16 presets; model rows
    // under Set are the 22 targets and then 17 more, so row 22 is "Filters".
    TreeDataItem* setTarget = set->appendChild(node(true, true, targets));
    // For "Set VAR1 + 5" a record with command 0x39 and index 0x20 matches Set (0x39 & 0xF0 =
    // 0x30), "+" (0x39 & 0x07 = 1), *value (bit 0x08) and VAR1; "=" fails since its code is 0.
    TreeDataItem* setOperator = setTarget->appendChild(
        node(false, true, {op(QStringLiteral("="), 0, 0x07, QStringLiteral("Initialize"), true),
                           op(QStringLiteral("+"), 1, 0x07, QStringLiteral("Add"), true),
                           op(QStringLiteral("-"), 2, 0x07, QStringLiteral("Subtract"), true)}));
    setOperator->appendChild(node(false, true, sources));

    // On the target side Filters has index 0x30 and PRESET1 to PRESET16 indexes 0x40 to 0x4F; as
    // sources the presets are named by the value's low byte.
    QList<ScriptItem*> filterTargets;
    const QString filterTip = QStringLiteral("Set WL in nm, BW in nm & power in mW");
    filterTargets.append(variable(QStringLiteral("Filters"), 0x30, 0xFF, 0, 0, filterTip, KindVariable));
    QList<ScriptItem*> presetSources;
    for (int n = 1; n <= 16; ++n) {
        filterTargets.append(variable(QStringLiteral("PRESET%1").arg(n), quint8(0x40 + n - 1), 0xFF, 0, 0, filterTip,
                                      KindVariable));
        presetSources.append(variable(QStringLiteral("PRESET%1").arg(n), 0, 0, quint64(0x40 + n - 1), kLowByte,
                                      QString(), KindVariable));
    }
    TreeDataItem* filters = set->appendChild(node(true, true, filterTargets));
    // Command mask 0: this "=" compares nothing in the command.
    TreeDataItem* filterAssign =
        filters->appendChild(node(false, true, {op(QStringLiteral("="), 0, 0, QStringLiteral("Initialize"), true)}));
    // The filter values share one 64-bit value: wavelength in word 0, bandwidth in word 1, power
    // in the high half. Wavelength and bandwidth are fixed point, so 0 to 1200 nm become 0 to
    // 12000 tenths in a 16-bit word (532.5 gives 5325). The value code of *WL value holds
    // kQuietNaNHigh, whose bits lie in kHalf1, the field of *PW value, the only value here with
    // nanAllowed.
    TreeDataItem* wavelength = filterAssign->appendChild(
        node(false, true, {value(QStringLiteral("*WL value"), 0x08, kQuietNaNHigh, kWord0,
                                 QStringLiteral("Wavelength in nm"), KindWavelengthValue, 0, 1200, true,
                                 ScriptItemValue::Decimal, false)}));
    TreeDataItem* bandwidth = wavelength->appendChild(
        node(true, false, {value(QStringLiteral("*BW value"), 0x08, 0, kWord1, QStringLiteral("Bandwidth in nm"),
                                 KindBandwidthValue, 0, 1200, true, ScriptItemValue::Decimal, false)}));
    bandwidth->appendChild(node(true, false,
                                {value(QStringLiteral("*PW value"), 0x08, 0, kHalf1, QStringLiteral("Power in mW"),
                                       KindPowerValue, 0, kFloatMax, false, ScriptItemValue::Decimal, true)}));
    // After "=" a preset can stand in place of the wavelength value.
    filterAssign->appendChild(node(false, true, presetSources));

    // 4. Goto, 5. Gosub, 6. Return.
    m_root->appendChild(node(false, true, {command(QStringLiteral("Goto"), 0x20, 0xF0, 0, 0, 0,
                                                   QStringLiteral("Script goes to specified line."), KindCommand)}))
        ->appendChild(node(true, true, {lineNumber(0x08, kWord0, QStringLiteral("Line number"))}));
    // Goto (0x20) and Gosub (0x70) take their line number in word 0 with command bit 0x08; Return
    // (0x80) takes nothing.
    m_root->appendChild(node(false, true, {command(QStringLiteral("Gosub"), 0x70, 0xF0, 0, 0, 0,
                                                   QStringLiteral("Goto subroutine."), KindCommand)}))
        ->appendChild(node(true, true, {lineNumber(0x08, kWord0, QStringLiteral("Call subroutine at line number"))}));
    m_root->appendChild(node(false, true, {command(QStringLiteral("Return"), 0x80, 0xF0, 0, 0, 0,
                                                   QStringLiteral("Return from subroutine."), KindCommand)}));

    // 7. If.
    TreeDataItem* ifNode = m_root->appendChild(
        node(false, true, {command(QStringLiteral("If"), 0x60, 0xF0, 0, 0, 0,
                                   QStringLiteral("Goto or Return on conditions =,!=,>,>=,<,>="), KindCommand)}));
    // If takes a testable variable, a comparison in the command's low three bits (0 to 5), a
    // source, and then Return or Goto with a line number, both in word 2.
    TreeDataItem* ifTarget = ifNode->appendChild(node(true, true, testable));
    TreeDataItem* comparison = ifTarget->appendChild(
        node(false, true, {op(QStringLiteral("="), 0, 0x07, QStringLiteral("Equal"), false),
                           op(QStringLiteral("!="), 1, 0x07, QStringLiteral("Not equal"), false),
                           op(QStringLiteral("<"), 2, 0x07, QStringLiteral("Less than"), false),
                           op(QStringLiteral("<="), 3, 0x07, QStringLiteral("Less than or Equal"), false),
                           op(QStringLiteral(">"), 4, 0x07, QStringLiteral("Greather than"), false),
                           op(QStringLiteral(">="), 5, 0x07, QStringLiteral("Greather than or Equal"), false)}));
    TreeDataItem* compared = comparison->appendChild(node(false, true, sources));
    compared->appendChild(node(true, true,
                               {new ScriptItemIfReturn(QStringLiteral("Return"), 0, 0, kWord2, 0, 0, kWord2,
                                                       QStringLiteral("Return from Gosub"), KindCommand, this)}));
    // All masks of this Goto are zero, so it matches any record.
    compared
        ->appendChild(node(true, true, {command(QStringLiteral("Goto"), 0, 0, 0, 0, 0,
                                                QStringLiteral("Goto specified line number"), KindCommand)}))
        ->appendChild(node(true, true, {lineNumber(0, kWord2, QStringLiteral("Line number to goto"))}));

    // 8. Delay.
    QList<ScriptItem*> delays{value(QStringLiteral("*Time"), 0x08, 0, kHalf0, QStringLiteral("Delay time in seconds"),
                                    KindDecimal, 0.001, 600, false, ScriptItemValue::Decimal, false)};
    // Delay takes either a literal from 0.001 to 600 seconds in the low half, marked by command
    // bit 0x08, or one of VAR1 to VAR16 by index.
    delays.append(userVars);
    // Wait continues with Trigger, then one of Low, High, HighLow and LowHigh as 0 to 3 in the
    // value's low nibble (mask 0xF is compared), then a timeout in the high half.
    m_root
        ->appendChild(node(false, true,
                           {command(QStringLiteral("Delay"), 0x40, 0xF0, 0, 0, 0,
                                    QStringLiteral("Postpone execution for the specified time\n"
                                                   "Minimum delay is 0.001 seconds\nMaximum is 600 seconds"),
                                    KindCommand)}))
        ->appendChild(node(true, true, delays));

    // 9. Wait.
    m_root
        ->appendChild(node(false, true, {command(QStringLiteral("Wait"), 0x50, 0xF0, 0, 0, 0,
                                                 QStringLiteral("Wait for trigger."), KindCommand)}))
        ->appendChild(node(true, true, {variable(QStringLiteral("Trigger"), 0, 0, 0, 0,
                                                 QStringLiteral("Wait for trigger"), KindVariable)}))
        ->appendChild(node(true, true,
                           {variable(QStringLiteral("Low"), 0, 0, 0, 0xF, QStringLiteral("Wait for trigger input low"),
                                     KindOption),
                            variable(QStringLiteral("High"), 0, 0, 1, 0xF,
                                     QStringLiteral("Wait for trigger input high"), KindOption),
                            variable(QStringLiteral("HighLow"), 0, 0, 2, 0xF,
                                     QStringLiteral("Wait for trigger input high to low transition"), KindOption),
                            variable(QStringLiteral("LowHigh"), 0, 0, 3, 0xF,
                                     QStringLiteral("Wait for trigger input low to high transition"), KindOption)}))
        ->appendChild(node(true, false, {value(QStringLiteral("*Timeout"), 0, 0, kHalf1,
                                               QStringLiteral("Wait for trigger timeout in seconds"), KindDecimal,
                                               0.001, 600, false, ScriptItemValue::Decimal, false)}));

    // 10. Stop.
    m_stopItem = command(QStringLiteral("Stop"), 0x00, 0xF0, 0xF0, 0xFF, kAllBits,
                         QStringLiteral("Script execution stops."), KindCommand);
    // Stop requires command high nibble 0 and index exactly 0xF0; the value is not compared.
    m_root->appendChild(node(false, true, {m_stopItem}));

    // 11. Fluorophore.
    m_fluorophoreItem = command(QStringLiteral("Fluorophore"), 0x90, 0xF0, 0x10, 0xF0, 0,
                                QStringLiteral("Show/Hide fluorophore."), KindCommand);
    // Fluorophore and Dialog share command 0x90 and differ in the index's high nibble (0x10 or
    // 0x20); Show and Hide differ in its low nibble (1 or 2).
    m_showItem = variable(QStringLiteral("Show"), 0x01, 0x0F, 0, kAllBits, QStringLiteral("Show a named fluorophore"),
                          KindCommand);
    m_hideItem = variable(QStringLiteral("Hide"), 0x02, 0x0F, 0, kAllBits,
                          QStringLiteral("Hide a named fluorophore or All"), KindCommand);
    // All's value code is kAllBits, but its mask is a field mask, so matchesRecord does not
    // compare it.
    m_allItem = variable(QStringLiteral("All"), 0, 0, kAllBits, kAllBits, QStringLiteral("Hide all Fluorophores"),
                         KindCommand);
    // Stands in for the names when the fluorophore table has no rows.
    m_noFluorophoresItem = variable(QStringLiteral("* No Fluorophores Available *"), 0, 0, 0, 0,
                                    QStringLiteral("No fluorophores available"), KindError);
    TreeDataItem* fluorophore = m_root->appendChild(node(false, true, {m_fluorophoreItem}));
    // Both name nodes start empty; refreshFluorophoreScriptItems fills them with the same tokens,
    // and under Hide they are siblings of All.
    m_showNamesNode = fluorophore->appendChild(node(true, true, {m_showItem}))->appendChild(node(true, true, {}));
    TreeDataItem* hide = fluorophore->appendChild(node(true, true, {m_hideItem}));
    hide->appendChild(node(true, true, {m_allItem}));
    m_hideNamesNode = hide->appendChild(node(true, true, {}));

    // 12. Dialog.
    m_dialogItem = command(QStringLiteral("Dialog"), 0x90, 0xF0, 0x20, 0xF0, 0,
                           QStringLiteral("Dialog command, special function."), KindCommand);
    m_continueItem =
        variable(QStringLiteral("Continue"), 0x01, 0x0F, 0, 0, QStringLiteral("Continue or Stop dialog"), KindCommand);
    // Continue is index low nibble 1 under Dialog.
    m_root->appendChild(node(false, true, {m_dialogItem}))->appendChild(node(true, true, {m_continueItem}));
}

// Rebuilds one fluorophore token per table row and puts the list into the Show and Hide name
// nodes.
void ScriptModel::refreshFluorophoreScriptItems()
{
    // Fetching the table's remaining rows below announces them: that refresh is this one.
    if (m_refreshing)
        return;
    // m_refreshing stays set until the end, so a signal during the rebuild, such as rowsInserted
    // from fetchMore, returns at once and does not clear the lists midway.
    m_refreshing = true;
    QAbstractItemModel* model = m_fluorophoreModel.data();
    // A table model over SQLite hands its rows out in portions: every fluorophore counts.
    while (model && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());

    // deleteLater defers each deletion to the event loop, so the old tokens are not freed while
    // this call runs.
    for (ScriptItem* item : qAsConst(m_fluorophoreItems))
        item->deleteLater();
    m_fluorophoreItems.clear();

    if (model) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (int row = 0; row < model->rowCount(); ++row) {
            // Columns 0, 1 and 2 give id, name and description; the id becomes the value code, and
            // "Green dye 1" becomes "Green_dye_1", one word for ScriptItemFluorophore's pattern.
            const quint32 id = model->index(row, 0).data(Qt::DisplayRole).toUInt();
            QString name = model->index(row, 1).data(Qt::DisplayRole).toString();
            const QString description = model->index(row, 2).data(Qt::DisplayRole).toString();
            name.replace(blanks, QStringLiteral("_"));
            m_fluorophoreItems.append(new ScriptItemFluorophore(name, 0, 0, id, 0, 0, kAllBits, description,
                                                                KindFluorophore, nullptr));
        }
    }

    // Both nodes are emptied and refilled; with no rows the placeholder token stands alone.
    for (TreeDataItem* names : {m_showNamesNode, m_hideNamesNode}) {
        names->clearData();
        if (m_fluorophoreItems.isEmpty())
            names->appendData(m_noFluorophoresItem);
        else
            names->appendData(m_fluorophoreItems);
    }
    m_refreshing = false;
}

// The names of the tokens on m_root's direct children in tree order: the empty line's empty name,
// "#", "Set", "Goto", "Gosub", "Return", "If", "Delay", "Wait", "Stop", "Fluorophore", "Dialog".
QStringList ScriptModel::commandNames() const
{
    QStringList names;
    for (TreeDataItem* child : m_root->children()) {
        for (ScriptItem* item : child->data())
            names.append(item->m_itemName);
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// Item model

TreeDataItem* ScriptModel::nodeOf(const QModelIndex& index) const
{
    // Indexes of other models, invalid indexes and pointers not in m_nodes all give nullptr.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    auto* n = static_cast<TreeDataItem*>(index.internalPointer());
    return m_nodes.contains(n) ? n : nullptr;
}

TreeDataItem* ScriptModel::parentNodeOf(const QModelIndex& parent) const
{
    // An index that is not one of this model's nodes counts as the invalid (root) index.
    TreeDataItem* n = nodeOf(parent);
    return n ? n : m_root;
}

// The number of model rows below a node: the tokens of all its children together.
int ScriptModel::tokenCount(const QList<TreeDataItem*>& nodes)
{
    int count = 0;
    for (const TreeDataItem* n : nodes)
        count += n->data().size();
    return count;
}

// Rows run across the children's token lists in order: under Set, rows 0 to 21 fall in the targets
// node and row 22 is token 0 of the Filters node. A row past the last token gives nullptr.
TreeDataItem* ScriptModel::holderOfRow(const TreeDataItem* parentNode, int row, ScriptItem** token)
{
    int first = 0;
    for (TreeDataItem* child : parentNode->children()) {
        const QList<ScriptItem*> items = child->data();
        if (row >= first && row < first + items.size()) {
            if (token)
                *token = items.at(row - first);
            return child;
        }
        first += items.size();
    }
    return nullptr;
}

// The internal pointer is the node holding the token, not the token; index(2, 0) under the root
// carries Set's node.
QModelIndex ScriptModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount(parent))
        return QModelIndex();
    TreeDataItem* holder = holderOfRow(parentNodeOf(parent), row, nullptr);
    return holder ? createIndex(row, column, holder) : QModelIndex();
}

// The parent is the token held by the node above n; when that node hangs directly under m_root the
// token is top-level and the parent is invalid. Its row is that node's position among its
// siblings.
QModelIndex ScriptModel::parent(const QModelIndex& index) const
{
    TreeDataItem* n = nodeOf(index);
    TreeDataItem* parentNode = n ? n->parentItem() : nullptr;
    TreeDataItem* grandParent = parentNode ? parentNode->parentItem() : nullptr;
    if (!grandParent)
        return QModelIndex();
    return createIndex(grandParent->indexOf(parentNode), 0, parentNode);
}

// Only column 0 has children.
int ScriptModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() > 0)
        return 0;
    return tokenCount(parentNodeOf(parent)->children());
}

int ScriptModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return 1;
}

bool ScriptModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

// The token is found again by looking up the row under the holder's parent node.
QVariant ScriptModel::data(const QModelIndex& index, int role) const
{
    TreeDataItem* n = nodeOf(index);
    TreeDataItem* parentNode = n ? n->parentItem() : nullptr;
    ScriptItem* token = nullptr;
    if (!parentNode || !holderOfRow(parentNode, index.row(), &token))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return token->m_itemName;
    case Qt::ToolTipRole:
        return token->m_description;
    // Every token returns the same fixed string for Qt::UserRole.
    case Qt::UserRole:
        return QStringLiteral("HolyMole");
    default:
        return QVariant();
    }
}

// Tokens are selectable and enabled but never editable.
Qt::ItemFlags ScriptModel::flags(const QModelIndex& index) const
{
    if (nodeOf(index))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return QAbstractItemModel::flags(index);
}
