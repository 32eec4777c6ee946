#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zeb::zeb_default
{
/** A row of equal segments for a choice parameter, the selected one lit in the accent gradient.
    A click asks for the choice under the mouse; the light moves when the parameter reports back. */
class Segmented : public juce::Component
{
public:
    Segmented (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
               juce::StringArray itemsToUse);
    ~Segmented() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    int getSelectedIndex() const noexcept { return selectedIndex; }

private:
    void parameterChanged (float plainValue);

    juce::StringArray items;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    int selectedIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segmented)
};

/** The selected segment of a segmented switch: a soft accent glow 2 px around it, then its body in
    the accent gradient, corner to corner. Both switches of the kit's style draw it this way. */
void drawSelectedSegment (juce::Graphics& g, juce::Rectangle<float> segment);
} // namespace zeb::zeb_default
