#pragma once

#include <QDialog>
#include <QVector>

class Button;
class QButtonGroup;
class QLineEdit;

// The dialog of a waveform import: a file chosen with Browse (the path field cannot be typed
// into) and the one character that separates its values. Import is enabled once a path is
// there. Every import starts with "Tab separated" and an empty path.
class CSVFileDialog : public QDialog
{
    Q_OBJECT

public:
    // The file chooser's filter.
    static const char* const FileFilter;

    explicit CSVFileDialog(QWidget* parent);

    QString fileName() const;
    // 0 tab, 1 comma, 2 space, 3 line feed.
    int separatorId() const;
    static QChar separatorOf(int separatorId);

    // A waveform file's samples: the bytes up to the first zero byte, as UTF-8, split at the
    // separator with the empty pieces dropped; each piece a whole decimal number in
    // -32768..32767, white space around it allowed. A piece that is not refuses the whole
    // text: false, with its position (1 = first piece) and text; the samples are then empty.
    static bool parseSamples(const QByteArray& bytes, QChar separator, QVector<qint16>* samples,
                             int* badPosition = nullptr, QString* badPiece = nullptr);

public slots:
    void browse();
    void enableImportButton();

private:
    QLineEdit* m_path;
    Button* m_browse;
    QButtonGroup* m_separators;
    Button* m_cancel;
    Button* m_import;
};
