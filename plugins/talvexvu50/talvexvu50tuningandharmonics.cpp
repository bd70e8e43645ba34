// The VU-50 panel's confirmation flows (alignment, factory default, booster safe-mode reset,
// saving stretcher settings slots). Until their dialogs exist the panel stays as it is.
#include "talvexvu50view.h"

#include "indicatorbutton.h"

void TalvexVU50View::slotButtonAlignmentClicked(bool)
{
    // Alignment mode needs its confirmation; without it the panel stays as it is.
    m_alignmentButton->setActive(false);
    updateControlsEnabled();
}

void TalvexVU50View::slotButtonFactoryDefaultClicked() {}
void TalvexVU50View::safeModeShowResetPopup() {}
void TalvexVU50View::slotSaveFactorySettings(uint) {}
void TalvexVU50View::slotSaveUserSettings(uint) {}
