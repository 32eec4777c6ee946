#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zeb::zeb_default
{
/** A vertical segmented level meter with a caption below. Display only: clicks pass through. */
class Meter : public juce::Component
{
public:
    explicit Meter (juce::String captionToUse);
    ~Meter() override;

    // level 0..1 (meter position), peakHold -1..1; moves of 0.004 or less neither store nor repaint.
    void setLevels (float newLevel, float newPeakHold);

    // Gain to meter position: 0 at or below floorDb (and for gains of 0 or less), 1 at 0 dB and above.
    static float levelToPosition (float gain, float floorDb);

    void paint (juce::Graphics&) override;

    float getLevel() const noexcept { return level; }
    float getPeakHold() const noexcept { return peakHold; }

private:
    juce::String caption;
    float level = 0.0f;
    float peakHold = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};
} // namespace zeb::zeb_default
