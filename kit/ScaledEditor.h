#pragma once

#include "kit/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zeb::zeb_default
{

/** A plug-in editor that shows one content component, laid out once at 1100 x 700, scaled
    uniformly to the window's width. The window resizes at the fixed aspect ratio within 660 x 420
    to 1760 x 1120 and its width is remembered in the window-size file. Message thread only. */
class ScaledEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int designWidth = 1100;
    static constexpr int designHeight = 700;
    static constexpr int minimumWidth = 660;
    static constexpr int maximumWidth = 1760;
    static constexpr int saveDelayTicks = 30;

    explicit ScaledEditor (juce::AudioProcessor& owner);
    ~ScaledEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Called first in every 33 ms tick, from the first tick after setContent on. */
    virtual void onTimerTick();

    void timerCallback() override;

    /** Adopts the design-size content (not owned), sizes the window from the window-size file
        and starts the tick. Call once, at the end of the derived editor's construction. */
    void setContent (juce::Component* newContent);

protected:
    /** Writes the current width to the window-size file; a failed write is ignored. */
    void writeWindowWidth();

    LookAndFeel lookAndFeel;
    juce::Component* content = nullptr;
    bool hasContent = false;
    bool sizeSavePending = false;
    int sizeSaveCountdown = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledEditor)
};

/** "window_" + the product name + ".txt" in the user data folder. */
juce::File getWindowSizeFile();

/** The width a window-size file's text asks for: its leading decimal number when within
    660 to 1760, else 1100. */
int windowWidthFromText (const juce::String& text);

} // namespace zeb::zeb_default
