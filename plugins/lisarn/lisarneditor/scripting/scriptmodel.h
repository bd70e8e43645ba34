#pragma once

#include "scriptdata.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>

class ScriptItem;
class ScriptItemValue;
class TreeDataItem;

// One coloured range of a script line: start and length in characters, and the highlight kind
// of the token (16 for a range the parser marks as wrong).
struct tScriptToken
{
    int start = 0;
    int length = 0;
    int kind = 0;

    bool operator==(const tScriptToken& o) const { return start == o.start && length == o.length && kind == o.kind; }
};

// The script language: its command tree, the parser and decoder that walk it, and the tree
// as a one-column item model.
//
// Each tree node stands for one place in a line and holds the tokens that may stand there; its
// children are the places that may follow. A row of the item model is one token: the rows
// under a parent are the tokens of all the parent node's children, child after child. The
// internal pointer of an index is the child node that holds the row's token, so every token of
// a node leads to the same children; parent() answers the parent node's position among its
// own parent's children, which is its first row only where every earlier sibling holds one
// token. Views and completers walk the model downwards with index().
//
// The fluorophore names of the language come from a fluorophore table model (column 0 the
// id, 1 the name, 2 the description, read with the display role); they are rebuilt whenever
// that model is reset, changed, or gains or loses rows. Used on the GUI thread only.
class ScriptModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int HighlightError = 16;

    explicit ScriptModel(QAbstractItemModel* fluorophoreModel, QObject* parent = nullptr);
    ~ScriptModel() override;

    // Item model.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The names of the top-level commands, in tree order (the first is the empty line).
    QStringList commandNames() const;

    // Parser: compiles one line into lineData (record, error code, position and text); true
    // when the line compiled.
    bool parseLine(const QString& text, ScriptLineData* lineData) const;
    // Sets the line data's error text from its code and position.
    void errorText(ScriptLineData* lineData) const;
    // The coloured ranges of one line, in line order.
    QVector<tScriptToken> highlightTokens(const QString& text) const;
    // The tree names of the words from the line's start up to the cursor (the text's length
    // when negative), the word being typed last.
    QStringList completionPath(const QString& text, int cursor) const;

    // Decoder: the script line of the line data's record.
    void recordToText(QString& text, const ScriptLineData& lineData) const;
    // The text of the number in the field of the record that the token's mask marks.
    QString valueText(const ScriptItemValue* token, const ScriptLineData& lineData) const;
    // The PC-side commands the module hands back: kind 0 "Show" / 1 "Hide" with the record's
    // value, and kind 0 for "Dialog Continue". False leaves the outputs alone.
    bool decodeFluorophoreCommand(const tScriptData& record, int* kind, quint64* value) const;
    bool decodeDialogCommand(const tScriptData& record, int* kind, quint64* value) const;

public slots:
    void refreshFluorophoreScriptItems();

private:
    void buildCommandTree();
    TreeDataItem* node(bool needsSeparator, bool mandatory, const QList<ScriptItem*>& items);
    TreeDataItem* nodeOf(const QModelIndex& index) const;
    TreeDataItem* parentNodeOf(const QModelIndex& parent) const;
    static int tokenCount(const QList<TreeDataItem*>& nodes);
    // The child of parentNode that holds the token of the row (rows count the tokens of all its
    // children in order), and that token; null past the last row.
    static TreeDataItem* holderOfRow(const TreeDataItem* parentNode, int row, ScriptItem** token);

    bool parseNode(TreeDataItem* node, int position, ScriptLineData* lineData) const;
    bool encodeValue(ScriptItemValue* token, int position, const QString& matchedText,
                     ScriptLineData* lineData) const;
    void setError(ScriptLineData* lineData, int code, int position) const;
    void highlightNode(TreeDataItem* node, const QString& text, int position, QVector<tScriptToken>& tokens) const;
    void collectPath(TreeDataItem* node, const QString& text, int end, int position, QStringList& words) const;
    void appendNodeText(TreeDataItem* node, QString& text, const ScriptLineData& lineData) const;
    bool takesWholeValue(const ScriptItem* token) const;

    TreeDataItem* m_root = nullptr;
    QSet<const TreeDataItem*> m_nodes;

    ScriptItem* m_stopItem = nullptr;
    ScriptItem* m_commentItem = nullptr;
    ScriptItem* m_fluorophoreItem = nullptr;
    ScriptItem* m_showItem = nullptr;
    ScriptItem* m_hideItem = nullptr;
    ScriptItem* m_allItem = nullptr;
    ScriptItem* m_dialogItem = nullptr;
    ScriptItem* m_continueItem = nullptr;
    ScriptItem* m_noFluorophoresItem = nullptr;
    TreeDataItem* m_showNamesNode = nullptr;
    TreeDataItem* m_hideNamesNode = nullptr;

    QList<ScriptItem*> m_fluorophoreItems; // not parented; owned here
    QPointer<QAbstractItemModel> m_fluorophoreModel;
    bool m_refreshing = false;
};

Q_DECLARE_METATYPE(tScriptToken)
