#pragma once

#include <QString>

// The style values a caption-and-value grid writes into the "type" property of its labels:
// the ordinary look, or (ControlComponentStylesPanel) the look of the red side panel.
class ControlComponentStyles
{
public:
    virtual ~ControlComponentStyles() = default;
    virtual QString labelStyle() const { return QStringLiteral("label"); }
    // The value rows of a gateway grid (ControlComponentCaptionsAndValues::Variant::Gateway).
    virtual QString headingStyle() const { return QStringLiteral("heading"); }
    virtual QString titleStyle() const { return QStringLiteral("title"); }
};

class ControlComponentStylesPanel : public ControlComponentStyles
{
public:
    QString labelStyle() const override { return QStringLiteral("panel-text"); }
    QString headingStyle() const override { return QStringLiteral("panel-text"); }
    QString titleStyle() const override { return QStringLiteral("panel-label"); }
};
