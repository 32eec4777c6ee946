/*
 * Joins a rotary slider to one parameter and paints the caption and value below it. The attachment
 * moves values both ways between slider and parameter, and each slider change repaints the knob
 * because the value line belongs to this component, not to the slider. The slider's own drawing
 * goes through the look and feel, which learns of a bipolar knob from a property on the slider.
 */
#include "kit/Knob.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/TrackedText.h"

namespace zeb::zeb_default
{
Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::String captionToUse,
            int diameterToUse, std::function<juce::String (float)> valueToTextToUse, bool bipolar)
    : parameter (state.getParameter (parameterId)),
      caption (std::move (captionToUse)),
      valueToText (std::move (valueToTextToUse)),
      diameter (diameterToUse)
{
    constexpr float pi = juce::MathConstants<float>::pi;

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A 270 degree sweep, from 225 to 495 degrees clockwise from the top, stopping at the ends.
    slider.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
    slider.setMouseDragSensitivity (diameter < 150 ? 240 : 320);
    slider.setVelocityBasedMode (false);

    // Set only when true, because the look and feel tests whether the property exists, not its
    // value.
    if (bipolar)
        slider.getProperties().set ("bipolar", true);

    slider.onValueChange = [this] { valueChanged(); };
    addAndMakeVisible (slider);

    // JUCE's attachment asserts on an unknown ID; without a parameter the knob stays unbound.
    if (parameter != nullptr)
    {
        attachment =
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);
        // getDefaultValue is normalised while the slider works in real units: on a linear range of
        // -12 to 12, 0.5 converts to 0.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);
    }

    setSize (juce::jmax (diameter, 96), diameter + 40);
}

// Members are destroyed in reverse order of declaration, so the attachment goes before the slider
// it refers to.
Knob::~Knob() = default;

void Knob::valueChanged()
{
    repaint();
}

void Knob::resized()
{
    // Centres the square when the 96 px minimum makes the component wider: a diameter of 64 starts
    // at x = 16.
    slider.setBounds ((getWidth() - diameter) / 2, 0, diameter, diameter);
}

void Knob::paint (juce::Graphics& g)
{
    const bool small = diameter < 150;
    const auto y = (float) diameter + 2.0f;
    const auto w = (float) getWidth();
    const auto& palette = getPalette();

    g.setColour (palette.text);
    drawTrackedText (g, caption, { 0.0f, y, w, small ? 16.0f : 18.0f }, makeFont (small ? 11.0f : 13.0f, 2),
                     small ? 2.0f : 3.0f, juce::Justification::centred);

    if (! valueToText)
        return;

    g.setColour (small ? palette.textSecondary : palette.text);
    g.setFont (small ? makeFont (12.5f, 0) : makeFont (20.0f, 1));
    const auto valueArea =
        small ? juce::Rectangle<float> (0.0f, y + 17.0f, w, 16.0f) : juce::Rectangle<float> (0.0f, y + 20.0f, w, 24.0f);
    g.drawText (valueToText ((float) slider.getValue()), valueArea, juce::Justification::centred, false);
}
} // namespace zeb::zeb_default
