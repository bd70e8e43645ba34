#pragma once

#include <QButtonGroup>
#include <QGraphicsView>
#include <QList>
#include <QScrollArea>
#include <QWidget>

class QCheckBox;
class QDoubleValidator;
class QGraphicsScene;
class QGraphicsSvgItem;
class QIntValidator;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

// An entry widget laid over the timing-board drawing at a fixed place.
class AbstractTimingBoardWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractTimingBoardWidget(QWidget* parent = nullptr);

    // Moves the widget so that its point named by anchor (left/right/centre, top/bottom/centre
    // of its size hint) lies at (x, y) of its parent.
    void placeAt(int x, int y, Qt::Alignment anchor);
};

// A caption and a value field. With a range the field takes only values in it: a commit (Return
// or leaving the field) of an acceptable new value announces it; anything else shows the last
// accepted value again.
class TimingBoardLineEdit : public AbstractTimingBoardWidget
{
    Q_OBJECT

public:
    TimingBoardLineEdit(QWidget* parent, QString caption, QString text, bool captionFirst);

    void setIntRange(int min, int max);
    void setDoubleRange(double min, double max, int decimals);
    QLineEdit* field() const { return m_field; }

signals:
    void sigNewDoubleValue(double value);
    void sigNewIntValue(int value);

public slots:
    void slotTextChanged(QString newText);
    void slotEditingFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropValidators();

    QLabel* m_caption = nullptr;
    QLineEdit* m_field = nullptr;
    QIntValidator* m_intValidator = nullptr;
    int m_intValue = 0;
    QDoubleValidator* m_doubleValidator = nullptr;
    double m_doubleValue = 0;
};

class TimingBoardCheckBox : public AbstractTimingBoardWidget
{
    Q_OBJECT

public:
    TimingBoardCheckBox(QString text, QWidget* parent, bool indicatorFirst);
    QCheckBox* checkBox() const { return m_box; }

private:
    QCheckBox* m_box = nullptr;
};

class TimingBoardRadioGroup : public AbstractTimingBoardWidget
{
    Q_OBJECT

public:
    TimingBoardRadioGroup(QWidget* parent, QStringList captions);
    TimingBoardRadioGroup(QWidget* parent, int count);

    QVBoxLayout* buttonLayout() const { return m_layout; }
    QList<QRadioButton*> buttons() const { return m_buttons; }

private:
    QButtonGroup m_group;
    QList<QRadioButton*> m_buttons;
    QVBoxLayout* m_layout = nullptr;
};

// The drawing of the timing board (the plug-in's SVG template), 10 units of margin around it.
class TimingBoardSvgView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit TimingBoardSvgView(QWidget* parent = nullptr);

private:
    QGraphicsScene* m_scene = nullptr;
    QGraphicsSvgItem* m_item = nullptr;
};

// The timing-board editor: the drawing with a check box, nine value fields and three radio
// groups over it. Its values stay in its widgets.
class TimingBoardConfig : public QScrollArea
{
    Q_OBJECT

public:
    explicit TimingBoardConfig(QWidget* parent = nullptr);
};
