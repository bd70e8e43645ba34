#pragma once

#include "pellix_global.h"

#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

// Fixed-size character display of rows x columns in a monospaced font, with a table of
// character replacements applied to every text.
class PELLIX_EXPORT Display : public QWidget
{
    Q_OBJECT

public:
    Display(int rows, int columns, QWidget* parent = nullptr);
    ~Display() override;

    void setFontSize(int size);
    void addReplacement(QChar from, QChar to);

    QStringList lines() const { return m_lines; }
    int pixelSize() const { return m_pixelSize; }
    double aspect() const { return m_aspect; }

public slots:
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_rows;
    int m_columns;
    double m_aspect = 1.0;
    QFont m_font;
    int m_pixelSize = 18;
    QStringList m_lines;
    QStringList m_replacements;
};
