/*
 * Builds the layout-trial form once the application's resources have been loaded.
 */
#include "layoutdebug.h"
#include "ui_layoutdebug.h"

#include "applicationresources.h"

LayoutDebug::LayoutDebug(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::LayoutDebug)
{
    initApplicationResources();
    ui->setupUi(this);
}

LayoutDebug::~LayoutDebug()
{
    delete ui;
}
