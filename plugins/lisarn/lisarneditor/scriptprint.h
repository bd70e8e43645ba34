#pragma once

class QObject;
class QTextDocument;
class ScriptModel;

namespace ScriptPrint {

// A copy of a script document for printing: every token in its highlight format and every
// line prefixed with its number (right-justified to 4, one blank, in the line-number format)
// and two plain blanks. The source document is not touched.
QTextDocument* printDocument(const QTextDocument* source, const ScriptModel* model, QObject* parent);

} // namespace ScriptPrint
