#include "splashscreen.h"

#include "ui_splashscreen.h"

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::SplashScreen)
{
    ui->setupUi(this);
    // A plain QWidget draws a style-sheet background only when asked to.
    setAttribute(Qt::WA_StyledBackground, true);
}

SplashScreen::~SplashScreen()
{
    delete ui;
}
