#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace zeb::zeb_default
{
/** A rotary control bound to one parameter by ID: a slider square at the top (drawn by the kit's
    look and feel), a tracked caption and a value line under it. Double-click, or alt-click,
    returns the parameter to its default. An unknown ID leaves the slider unbound. */
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::String captionToUse,
          int diameterToUse, std::function<juce::String (float)> valueToTextToUse, bool bipolar);
    ~Knob() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }

private:
    void valueChanged();

    juce::Slider slider;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    juce::String caption;
    std::function<juce::String (float)> valueToText;
    int diameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace zeb::zeb_default
