#include "lisarnplaybutton.h"

LisarnPlayButton::LisarnPlayButton(QWidget* parent)
    : QPushButton(parent)
{
}

LisarnPlayButton::~LisarnPlayButton() = default;

void LisarnPlayButton::nextCheckState()
{
}
