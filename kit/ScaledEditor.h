#pragma once

#include "kit/HostFocus.h"
#include "kit/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace zeb::zeb_default
{

/** A plug-in editor that shows one content component, laid out once at 1100 x 700, scaled
    uniformly to fit the window and centred in it. The window resizes at the fixed aspect ratio
    within 660 x 420 to 1760 x 1120, no wider than fits the display it opens on, and its width is
    remembered in the window-size file. Message thread only. */
class ScaledEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int designWidth = 1100;
    static constexpr int designHeight = 700;
    static constexpr int minimumWidth = 660;
    static constexpr int maximumWidth = 1760;
    static constexpr int minimumHeight = 420;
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
    // Caps the width at what fits the display (with the window around the editor) and moves to
    // it, or back towards the remembered width; such a resize arms no save.
    void fitToDisplay();

    int widthFromFile = designWidth; // until the user resizes
    bool fitting = false;
    juce::Component::SafePointer<juce::Component> fittedTopLevel;
    zeb::HostFocusReturn hostFocus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledEditor)
};

/** "window_" + the product name + ".txt" in the user data folder. */
juce::File getWindowSizeFile();

/** The width a window-size file's text asks for: its leading decimal number when within
    660 to 1760, else 1100. */
int windowWidthFromText (const juce::String& text);

/** The window height for a width at the design aspect: round (width x 700 / 1100), in floats. */
int designHeightFor (int width);

/** Where the design-size content goes in a window of this size: scaled by the smaller of
    width / 1100 and height / 700 and centred on whole pixels. At the design shape (the height is
    designHeightFor the width) that is the plain width / 1100 scale. None without an area. */
std::optional<juce::AffineTransform> contentTransform (int width, int height);

/** The largest width from 660 to 1760 whose window (width x designHeightFor) fits the space;
    660 when none does. */
int largestWidthWithin (int availableWidth, int availableHeight);

/** The user area of the display that a component's window is on (the primary display while it is
    on none); empty without a display. Replaceable, so that a test can fake a screen. */
extern std::function<juce::Rectangle<int> (const juce::Component&)> displayAreaFor;

} // namespace zeb::zeb_default
