#pragma once

#include "pellix_global.h"

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QString>
#include <QVector>

// The fluorophore records that travel from the plug-in's fluorophore store to the wavelength
// chart. Plain values: the store fills them, the chart draws them. The field names are the
// column names of the store's table "fluorophoredetails".

// The descriptive part of one fluorophore.
struct PELLIX_EXPORT tFluorophoreDetails
{
    quint32 FluorophoreId = 0;  // 0: not stored yet, or no fluorophore
    QString FluorophoreName;
    QString FluorophoreDesc;    // may hold several lines
    QString DataPointsOrigin;   // file path or link the points came from; empty when typed in
    double ExcitationPeakWL = 0.0;
    double ExcitationBW = 0.0;
    double EmissionPeakWL = 0.0;
    double EmissionBW = 0.0;

    // Registers the records as Qt meta-types (queued signals, QVariant). Safe to call often.
    static void registerMetaTypes();
};

// A fluorophore with its spectra: x is the wavelength in nm, y the relative value in percent.
// The points keep the order in which they were added.
struct PELLIX_EXPORT tFluorophoreData : tFluorophoreDetails
{
    QVector<QPointF> ExcitationPoints;
    QVector<QPointF> EmissionPoints;
};

using tFluorophoreDetailsList = QList<tFluorophoreDetails>;
using tFluorophoreDataList = QList<tFluorophoreData>;

Q_DECLARE_METATYPE(tFluorophoreDetails)
Q_DECLARE_METATYPE(tFluorophoreData)
Q_DECLARE_METATYPE(tFluorophoreDetailsList)
Q_DECLARE_METATYPE(tFluorophoreDataList)
