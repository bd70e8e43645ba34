#pragma once

class ComboSlider;

// A slider whose scales each keep their own set point (a wavelength and its offset, a repetition
// rate and its divider): what arrives for a scale is kept, and shown only while that scale is
// selected.
namespace ScaleSetPoints {

// Keeps the scale's set point and shows it while that scale is selected.
void keep(ComboSlider* slider, int scale, double* kept, double value);

// After the scale's unit changed its range or steps: while that scale is selected, the slider
// follows and shows the scale's set point again.
void follow(ComboSlider* slider, int scale, double kept);

} // namespace ScaleSetPoints
