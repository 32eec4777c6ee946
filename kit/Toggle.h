#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zeb::zeb_default
{
/** An on/off switch with a caption for a boolean parameter. A click only asks the parameter to
    change; the switch redraws when the parameter reports back. An unknown ID gives an inert switch. */
class Toggle : public juce::Component
{
public:
    Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::String captionToUse);
    ~Toggle() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isOn() const noexcept { return on; }

private:
    void parameterChanged (float plainValue);

    juce::String caption;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool on = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace zeb::zeb_default
