#pragma once

#include "pellix_global.h"

#include "converter.h"
#include "fluorophorerecords.h"

#include <QtCharts/QChartView>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QColor>

#include <functional>

class FluorophoreTagName;
class ZoomResetProxy;
class QCheckBox;
class QGraphicsPixmapItem;
class QGraphicsProxyWidget;
class QGraphicsTextItem;
class QHBoxLayout;
class QLabel;

namespace QtCharts {
class QAreaSeries;
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

// The spectrum chart of a tunable filter: the spectrometer's measured curve, the filter band
// the user has set, and the excitation and emission curves of chosen fluorophores (emission
// optionally scaled by how strongly the band excites each one), under a colour strip and a
// tool bar. Hover read-out, horizontal rubber-band zoom, name tags, image and CSV export.
class PELLIX_EXPORT WavelengthChart : public QtCharts::QChartView
{
    Q_OBJECT

public:
    // The export's dialogs; each defaults to the platform dialog or message box.
    struct Prompts
    {
        // Save dialog: caption, start folder, filters joined by ";;"; selectedFilter is the
        // preset on entry and the user's choice on return. An empty answer cancels.
        std::function<QString(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filters, QString* selectedFilter)> saveFileName;
        // Ok/Cancel warning before a missing folder is created; true for Ok.
        std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirmCreateFolder;
        // Critical box with an Ok button.
        std::function<void(QWidget* parent, const QString& title, const QString& text)> showFailure;
    };

    // The integer argument is not used.
    WavelengthChart(int, QWidget* parent = nullptr);
    ~WavelengthChart() override;

    QSize sizeHint() const override;

    double minPower() const { return m_minPower; }
    double maxPower() const { return m_maxPower; }
    double minWavelength() const { return m_minWavelength; }
    double maxWavelength() const { return m_maxWavelength; }
    double minFilterPower() const { return m_minFilterPower; }
    double maxFilterPower() const { return m_maxFilterPower; }
    double filterWavelength() const { return m_filterWavelength; }
    QString chartSaveFilterType() const { return m_chartSaveFilterType; }
    QString chartSaveFoldername() const { return m_chartSaveFoldername; }

    static double wavelengthToWavenumber(double nm);
    static bool almostEqual(double a, double b, int ulp);

    // The chart's wavelength colour: the visible ramp from 380 to 750 nm, fading to white
    // toward axis limits outside that band, white where no band applies; alpha (at most 1)
    // scales the alpha channel. Invalid when a channel falls outside 0..255.
    QColor generateRgbColor(double wavelength, double minWavelength, double maxWavelength, double alpha) const;

    // The fraction by which a filter band excites a fluorophore with these excitation points
    // (1.0 for 100 %); not clamped.
    static double getExcitationScale(double wavelength, double bandwidth, const QVector<QPointF>& points);

    // The CSV table of every curve without the "sep=" line.
    QString generateCSVContent(QChar separator);

    // The shown fluorophores in ascending id order; out is cleared first.
    void getFluorophores(QList<tFluorophoreData>& out);

    void setPrompts(const Prompts& prompts);

public slots:
    void setWavelengthRange(double min, double max);
    void setSpectrumPowerRange(double min, double max, Converter::pwrType powerType);
    void setSpectrumPowerRangeVisible(bool visible);
    void setFilterPowerRange(double min, double max, Converter::pwrType powerType);
    void setFilterPowerRangeVisible(bool visible);
    void setTotalPower(double totalPower, Converter::pwrType powerType);
    void setTotalPowerVisible(bool visible);
    void setSpectrometerData(QVector<QPointF> serie);
    void setSpectrometerVisibility(bool visible);
    void setWavelengthBandwidthPower(double wavelength, double bandwidth, double power);
    void addFluorophore(const tFluorophoreData& data);
    void updFluorophore(const tFluorophoreData& data);
    void updFluorophore(const tFluorophoreDetails& details);
    void delFluorophore(uint fluorophoreId);
    void delFluorophore(const tFluorophoreDetails& details);
    void delFluorophores();
    void setFluorophores(const tFluorophoreDataList& list);
    void removeAllFluorophores();
    void setFluorophoreVisibilityState(bool excitationVisible, bool emissionVisible, bool dynamicEmssion);
    void setFluorophoresVisible(bool visible);
    void setChartSaveFilterType(QString filter);
    void setChartSaveFoldername(QString folder);
    void updateSeries();
    void appendRandomData();

signals:
    void sigSpectrumPowerRangeChanged(double min, double max);
    void sigWavelengthRangeChanged(double min, double max);
    void sigFilterPowerRangeChanged(double min, double max);
    void sigSpectrometerVisibilityChanged(bool visible);
    void sigFluorophoreVisibilityStateChanged(bool showExcitation, bool showEmission, bool dynamicEmission);
    void sigChartSaveFilterTypeChanged(QString filter);
    void sigChartSaveFoldernameChanged(QString folder);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void priPlotAreaChanged(QRectF plotArea);
    void priScaleChanged();
    void priFluorophoreRangeChanged(double min, double max);
    void priCoordTimeout();
    void priZoomReset();
    void priSaveChartClicked(bool checked);
    void priShowSpectrometerClicked(bool checked);
    void priShowExcitationClicked(bool checked);
    void priShowEmissionClicked(bool checked);
    void priShowDynamicClicked(bool checked);

private:
    // The chart's own record of one shown fluorophore: the record as given plus its curves,
    // peaks and name tag. The series and the tag are shared by pointer between copies.
    struct tFluorophoreViewData
    {
        tFluorophoreData fluorophore;
        FluorophoreTagName* tagName = nullptr;
        QPointF excitationPeak;
        QPointer<QtCharts::QLineSeries> excitationLine;
        QPointer<QtCharts::QAreaSeries> excitationArea;
        QPointF emissionPeak;
        QPointer<QtCharts::QLineSeries> emissionLine;
        QPointer<QtCharts::QAreaSeries> emissionArea;
    };
    using tFluorophoreViewMap = QMap<quint32, tFluorophoreViewData>;

    QCheckBox* makeCheckBox(const QString& type, const QString& text, const QString& toolTip);
    void buildToolBar();
    void buildSeries();
    QtCharts::QValueAxis* addAxis(const QString& name, double min, double max, Qt::Alignment alignment);
    // Title (with %1 for the unit text), label decimals and range of a power axis.
    void setPowerAxis(QtCharts::QValueAxis* axis, const QString& title, Converter::pwrType type, double min, double max);
    void fillDemonstrationData();

    void refreshFilter();
    void refreshFluorophoreData(tFluorophoreViewData& record);
    void refreshFluorophoreNameTag(tFluorophoreViewData& record, double scale);
    void rescaleEmission(tFluorophoreViewData& record, double scale);
    // The emission scale of the present filter: its excitation scale with dynamic emission,
    // else 1.
    double currentScale(const tFluorophoreViewData& record) const;
    // Sets the visibility of a fluorophore's curves and tag from the flags.
    void applyFluorophoreVisibility(tFluorophoreViewData& record);
    // For every fluorophore: visibility from the flags, the emission rescaled (when asked)
    // and the tag placed with the present scale.
    void refreshVisibilities(bool rescale);
    void refreshOverlays();
    void refreshZoom();
    // Sizes the tool bar to the plot's width, its fluorophore check boxes on its line or, where
    // the line cannot hold them whole, on a second line below, and leaves room for it above
    // the colour strip.
    void refreshToolBar();
    void generateBackBrush();
    static QPointF peakOf(const QVector<QPointF>& points);
    void placeReadOut(const QPointF& pos, bool withSetpoint);
    QString unitText(Converter::pwrType type) const;

    double m_minWavelength = 350.0;
    double m_maxWavelength = 800.0;
    double m_minPower = -10.0;
    double m_maxPower = 100.0;
    Converter::pwrType m_powerType = Converter::mW_3;
    double m_minFilterPower = -10.0;
    double m_maxFilterPower = 100.0;
    Converter::pwrType m_filterPowerType = Converter::mW_3;
    Converter::pwrType m_totalPowerType = Converter::mW_3;
    double m_filterWavelength = 450.0;
    double m_filterBandwidth = 5.0;
    double m_filterPower = 10.0;
    bool m_spectrometerVisible = true;
    bool m_fluorophoresVisible = false;
    bool m_showExcitation = true;
    bool m_showEmission = true;
    bool m_dynamicEmission = true;
    QString m_chartSaveFilterType;
    QString m_chartSaveFoldername;
    tFluorophoreViewMap m_fluorophores;

    QtCharts::QLineSeries* m_spectrometer = nullptr;
    QtCharts::QLineSeries* m_filterLine = nullptr;
    QtCharts::QAreaSeries* m_filterArea = nullptr;
    QtCharts::QValueAxis* m_wavelengthAxis = nullptr;
    QtCharts::QValueAxis* m_powerAxis = nullptr;
    QtCharts::QValueAxis* m_filterPowerAxis = nullptr;
    QtCharts::QValueAxis* m_fluorophoreAxis = nullptr;

    QCheckBox* m_zoomResetButton = nullptr;
    ZoomResetProxy* m_zoomResetProxy = nullptr;
    QCheckBox* m_saveButton = nullptr;
    QCheckBox* m_spectrometerCheck = nullptr;
    QWidget* m_totalPowerContainer = nullptr;
    QLabel* m_totalPowerValue = nullptr;
    QCheckBox* m_excitationCheck = nullptr;
    QCheckBox* m_emissionCheck = nullptr;
    QCheckBox* m_dynamicCheck = nullptr;
    QWidget* m_fluorophoreContainer = nullptr;
    QWidget* m_toolBar = nullptr;
    QHBoxLayout* m_toolBarLine = nullptr;
    QHBoxLayout* m_toolBarSecondLine = nullptr;
    QGraphicsProxyWidget* m_toolBarProxy = nullptr;
    QGraphicsPixmapItem* m_colourStrip = nullptr;
    QGraphicsTextItem* m_wavelengthText = nullptr;
    QGraphicsTextItem* m_powerText = nullptr;
    QGraphicsTextItem* m_setpointText = nullptr;
    QTimer m_coordTimer;
    Prompts m_prompts;
};
