/*
 * Draws a two-state switch and ties it to one parameter through a ParameterAttachment. A click
 * writes the opposite value to the parameter and leaves `on` alone; the attachment then calls
 * parameterChanged, which updates `on` and repaints. Host automation takes that same path, so the
 * picture follows the parameter.
 */
#include "kit/Toggle.h"

#include "kit/Geometry.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/TrackedText.h"

namespace zeb::zeb_default
{
Toggle::Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::String captionToUse)
    : caption (std::move (captionToUse))
{
    if (auto* parameter = state.getParameter (parameterId))
    {
        attachment =
            std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float v) { parameterChanged (v); });
        // Calls parameterChanged at once; without it `on` would stay false until the parameter
        // next changed.
        attachment->sendInitialUpdate();
    }

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Toggle::~Toggle()
{
    // Detach before the rest goes, so no late callback reaches a half-destroyed switch.
    attachment.reset();
}

void Toggle::parameterChanged (float plainValue)
{
    on = plainValue > 0.5f;
    repaint();
}

void Toggle::mouseUp (const juce::MouseEvent& e)
{
    if (attachment != nullptr && releasedInside (*this, e))
        attachment->setValueAsCompleteGesture (on ? 0.0f : 1.0f);
}

void Toggle::paint (juce::Graphics& g)
{
    const auto& palette = getPalette();
    const auto& accents = getAccents();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto ty = (h - 18.0f) / 2.0f;
    const juce::Rectangle<float> track (0.0f, ty, 34.0f, 18.0f);

    if (on)
    {
        g.setGradientFill (juce::ColourGradient (accents.primary, 0.0f, 0.0f, accents.secondary, 34.0f, 0.0f, false));
        g.fillRoundedRectangle (track, 9.0f);
    }
    else
    {
        g.setColour (palette.trackOff);
        g.fillRoundedRectangle (track, 9.0f);
        g.setColour (palette.outline);
        // Half a pixel inward, so the one pixel stroke stays inside the 34 by 18 track.
        g.drawRoundedRectangle ({ 0.5f, ty + 0.5f, 33.0f, 17.0f }, 9.0f, 1.0f);
    }

    g.setColour (on ? juce::Colours::white : palette.textMuted);
    // The 12 pixel knob keeps a 3 pixel margin at either end: 34 - 12 - 3 = 19 when on.
    g.fillEllipse (on ? 19.0f : 3.0f, ty + 3.0f, 12.0f, 12.0f);

    g.setColour (palette.text);
    drawTrackedText (g, caption, { 43.0f, 0.0f, juce::jmax (w - 43.0f, 0.0f), h }, makeFont (10.5f, 2), 2.0f,
                     juce::Justification::centredLeft);
}
} // namespace zeb::zeb_default
