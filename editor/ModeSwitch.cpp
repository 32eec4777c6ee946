/*
 * Turns a mouse release into a mode change and draws the three segments. mouseUp works out which
 * third was hit and sends the mode and its two levels to the host through setParameterByName;
 * paint reads the mode back from the processor and highlights the matching segment. The
 * parameter's values, both tables and the drawn segments share one order, so they must change
 * together.
 */
#include "editor/ModeSwitch.h"

#include "kit/Geometry.h"
#include "kit/Segmented.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/TrackedText.h"
#include "processor/ParameterIds.h"

namespace
{
struct ModeValues
{
    float dry, wet; // percent
};

// Indexed by VoiceMode: SHIFT is fully wet, HARMONY and OCTAVER keep the dry voice.
constexpr ModeValues modeValues[3] = { { 0.0f, 100.0f }, { 100.0f, 80.0f }, { 100.0f, 70.0f } };
const char* const modeCaptions[3] = { "SHIFT", "HARMONY", "OCTAVER" };
} // namespace

ModeSwitch::ModeSwitch (VarnProcessor& processorToUse)
    : processor (processorToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ModeSwitch::mouseUp (const juce::MouseEvent& event)
{
    if (! zeb::zeb_default::releasedInside (*this, event))
        return;

    const auto position = event.getPosition();

    // Thirds of the whole width, not of the drawn segments: the frame's margin picks the nearest.
    const int segment = juce::jlimit (0, 2, (int) ((float) position.x / (float) getWidth() * 3.0f));

    // At a width of 392, x = 200 gives 1.53 and so segment 1: mode 1, dry 100, wet 80. These are
    // three separate changes, so a listener can see the new mode with the old levels in between.
    setParameterByName (ParameterIds::mode, (float) segment);
    setParameterByName (ParameterIds::dry, modeValues[segment].dry);
    setParameterByName (ParameterIds::wet, modeValues[segment].wet);
    repaint();
}

void ModeSwitch::setParameterByName (const juce::String& parameterId, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    // Snapping works on plain values while the host expects 0 to 1, so the conversion has to come
    // last.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    parameter->endChangeGesture();
}

void ModeSwitch::paint (juce::Graphics& g)
{
    using namespace zeb::zeb_default;
    const auto& palette = getPalette();
    const float w = (float) getWidth(), h = (float) getHeight();

    const juce::Rectangle<float> frame (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    g.setColour (palette.controlFill);
    g.fillRoundedRectangle (frame, 10.0f);
    g.setColour (palette.outline);
    g.drawRoundedRectangle (frame, 10.0f, 1.0f);

    const float iw = juce::jmax (w - 7.0f, 0.0f), ih = juce::jmax (h - 7.0f, 0.0f);
    // Three segments and two 3 px gaps inside a 3.5 px margin: a width of 392 gives iw = 385 and s
    // = 126.33, and the last segment ends at 388.5.
    const float s = (iw - 6.0f) / 3.0f;
    const int mode = juce::roundToInt (processor.parameters.getRawParameterValue (ParameterIds::mode)->load());
    const auto font = zeb::makeFont (11.0f, 2);

    for (int k = 0; k < 3; ++k)
    {
        const float xk = 3.5f + (float) k * (s + 3.0f);
        const juce::Rectangle<float> segment (xk, 3.5f, s, ih);

        if (k == mode)
        {
            drawSelectedSegment (g, segment);
            g.setColour (juce::Colours::white);
        }
        else
        {
            g.setColour (palette.textSecondary);
        }

        zeb::drawTrackedText (g, modeCaptions[k], segment, font, 2.0f, juce::Justification::centred);
    }
}
