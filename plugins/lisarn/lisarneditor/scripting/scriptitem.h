#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QString>

// The tokens of the script language. Each token knows how to recognise itself in a line of
// text at a position (matchText), which bits it contributes to a compiled record when it is
// recognised (the three codes), and how to recognise itself in a compiled record
// (matchesRecord, with the three masks). Tokens never change after construction.
//
// Value masks that are one of the eight field masks (none, a 16-bit word, a 32-bit half, the
// whole value) name a parameter field that matchesRecord does not compare; any other mask is
// a code test.
class ScriptItem : public QObject
{
    Q_OBJECT

public:
    ScriptItem(const QString& name, quint8 commandCode, quint8 indexCode, quint64 valueCode,
               quint8 commandMask, quint8 indexMask, quint64 valueMask, const QString& description,
               int highlightKind, QObject* parent = nullptr);
    ~ScriptItem() override;

    virtual bool matchesRecord(quint8 command, quint8 index, quint64 value) const;
    // Recognises the token in line exactly at pos. On success itemText receives the token's
    // defined name, matchedText the text as written, and pos moves past it; on failure nothing
    // changes.
    virtual bool matchText(const QString& line, int& pos, QString& itemText, QString& matchedText);

    static bool isFieldMask(quint64 mask);

    QString m_itemName;
    quint8 m_commandCode = 0;
    quint8 m_indexCode = 0;
    quint64 m_valueCode = 0;
    quint8 m_commandMask = 0;
    quint8 m_indexMask = 0;
    quint64 m_valueMask = 0;
    QString m_description;
    int m_highlightKind = 0;

protected:
    // Matches pattern anchored at pos; when nameGroup is given, that group must equal the
    // token's name (ignoring case).
    bool matchPattern(const QRegularExpression& pattern, const QString& nameGroup, const QString& line,
                      int& pos, QString& itemText, QString& matchedText) const;
    bool codesMatch(quint8 command, quint8 index) const;
};

// Command words, the comment marker, the "Goto" of a condition, the empty line and the root.
class ScriptItemCommand : public ScriptItem
{
    Q_OBJECT
public:
    using ScriptItem::ScriptItem;
    bool matchText(const QString& line, int& pos, QString& itemText, QString& matchedText) override;
};

// The free comment text after "#"; matches the rest of the line, also nothing.
class ScriptItemComment : public ScriptItem
{
    Q_OBJECT
public:
    using ScriptItem::ScriptItem;
    bool matchText(const QString& line, int& pos, QString& itemText, QString& matchedText) override;
};

// Assignment operators ("=", "+", "-" of "Set") and comparisons (of "If").
class ScriptItemOperator : public ScriptItem
{
    Q_OBJECT
public:
    ScriptItemOperator(const QString& name, quint8 commandCode, quint8 indexCode, quint64 valueCode,
                       quint8 commandMask, quint8 indexMask, quint64 valueMask, const QString& description,
                       int highlightKind, bool assignment, QObject* parent = nullptr);
    bool matchText(const QString& line, int& pos, QString& itemText, QString& matchedText) override;

    bool m_assignment = true;
};

// A free word of at most maxLength characters (no limit for 0 or less).
class ScriptItemText : public ScriptItem
{
    Q_OBJECT
public:
    ScriptItemText(const QString& name, quint8 commandCode, quint8 indexCode, quint64 valueCode,
                   quint8 commandMask, quint8 indexMask, quint64 valueMask, const QString& description,
                   int highlightKind, int maxLength, QObject* parent = nullptr);
    bool matchText(const QString& line, int& pos, QString& itemText, QString& matchedText) override;
    int maxLength() const { return m_maxLength; }

    int m_maxLength = 0;
};

// A number: line numbers, times, values, wavelength, bandwidth and power. The value mask names
// the field the number fills.
class ScriptItemValue : public ScriptItem
{
    Q_OBJECT
public:
    enum NumberFormat { UnsignedInteger = 0, SignedInteger = 1, Decimal = 2 };

    ScriptItemValue(const QString& name, quint8 commandCode, quint8 indexCode, quint64 valueCode,
                    quint8 commandMask, quint8 indexMask, quint64 valueMask, const QString& description,
                    int highlightKind, double minimum, double maximum, bool fixedPoint, int numberFormat,
                    bool nanAllowed, double scale, QObject* parent = nullptr);
    bool matchText(const QString& line, int& pos, QString& itemText, QString& matchedText) override;

    // The inclusive range; whole numbers for a 16-bit field without fixed point.
    double m_minimum = 0;
    double m_maximum = 0;
    bool m_fixedPoint = false; // stored in tenths in a 16-bit field
    int m_numberFormat = Decimal;
    bool m_nanAllowed = false;
    double m_scale = 1.0;
};

// Every other fixed word: variable and preset names, "Filters", option words.
class ScriptItemVariable : public ScriptItem
{
    Q_OBJECT
public:
    using ScriptItem::ScriptItem;
};

// One fluorophore of the store, named after it with its blanks replaced.
class ScriptItemFluorophore : public ScriptItem
{
    Q_OBJECT
public:
    using ScriptItem::ScriptItem;
    bool matchText(const QString& line, int& pos, QString& itemText, QString& matchedText) override;
};

// The "Return" that ends a condition: its line field is always compared, although its mask is
// a field mask, so that it tells a return (0xFFFF) from a line number.
class ScriptItemIfReturn : public ScriptItem
{
    Q_OBJECT
public:
    using ScriptItem::ScriptItem;
    bool matchesRecord(quint8 command, quint8 index, quint64 value) const override;
    bool matchText(const QString& line, int& pos, QString& itemText, QString& matchedText) override;
};
