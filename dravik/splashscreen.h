#pragma once

#include "dravik_global.h"

#include <QWidget>

namespace Ui {
class SplashScreen;
}

// A plain window with the product's splash artwork, for a start-up sequence that wants to show
// it while the program loads. Its creator shows, raises and closes it; it has no timer of its
// own.
class DRAVIK_EXPORT SplashScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SplashScreen(QWidget* parent = nullptr);
    ~SplashScreen() override;

private:
    Ui::SplashScreen* ui;
};
