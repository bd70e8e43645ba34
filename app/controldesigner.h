#pragma once

#include <QtWidgets/QWidget>

class LineEditNumberNG;
class QLabel;
class QPlainTextEdit;
class QualityIndicator;
class ScaleSliderNG;
class VerticalSlider;

// Development window for trying the value widgets against a style sheet typed in at run time.
// The editor's text becomes the window's own style sheet at every keystroke; it is loaded from
// the designer's style file at construction and written back at destruction. Nothing in the
// program opens it.
class ControlDesigner : public QWidget
{
    Q_OBJECT

public:
    explicit ControlDesigner(QWidget* parent = nullptr);
    ~ControlDesigner() override;

    // Where the designer keeps its style sheet: "DesignerStylesheet.qss" in the designer's
    // folder under the user's application-data folder; empty when there is none.
    static QString styleFilePath();

public slots:
    void applyStyles();
    void slotLinChanged(double value);
    void slotLogChanged(double value);
    void sliderValueChanging(double value);
    void sliderValueChanged(double value);
    void valueChanging0(double value);
    void valueChanged0(double value);
    void priPowerChanging(double value);
    void horizontalValueChanging(double value);
    void horizontalValueChanged(double value);
    void priLoopCountChanged(double value);

private:
    bool loadStyleFile();
    void saveStyleFile() const;

    QPlainTextEdit* m_styleEditor = nullptr;
    QPlainTextEdit* m_sampleText = nullptr;
    ScaleSliderNG* m_horizontalSlider = nullptr;
    QLabel* m_valueLabel = nullptr;
    QualityIndicator* m_qualityBar = nullptr;
    VerticalSlider* m_verticalSlider = nullptr;
    QLabel* m_powerLabel = nullptr;
    LineEditNumberNG* m_loopCount = nullptr;
};
