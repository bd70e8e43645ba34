/*
 * A push button whose nextCheckState does nothing, so a click emits its signals but the checked
 * state changes only when code sets it.
 */
#include "lisarnplaybutton.h"

#include <QVariant>

LisarnPlayButton::LisarnPlayButton(QWidget* parent)
    : QPushButton(parent)
{
}

LisarnPlayButton::LisarnPlayButton(bool stopButton, QWidget* parent)
    : QPushButton(parent)
{
    // A default QSizePolicy is Fixed in both directions.
    setSizePolicy(QSizePolicy());
    setCheckable(true);
    setProperty("type", stopButton ? QStringLiteral("script-stopbutton") : QStringLiteral("script-playbutton"));
}

LisarnPlayButton::~LisarnPlayButton() = default;

void LisarnPlayButton::nextCheckState()
{
}
