#pragma once

#include "editor/CharButton.h"
#include "editor/ModeSwitch.h"
#include "editor/VarnDisplay.h"
#include "kit/Header.h"
#include "kit/Knob.h"
#include "kit/Meter.h"
#include "kit/Segmented.h"
#include "kit/Toggle.h"
#include "processor/VarnProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The pitch readout under the PITCH knob: the shift named as an interval, by mode. */
juce::String pitchReadoutText (float pitch, float mode);

/** The formant readout under the FORMANT knob. */
juce::String formantReadoutText (float formant, float link);

/** Everything the editor shows, laid out once at 1100 x 700. Message thread only. */
class VarnContent : public juce::Component
{
public:
    VarnContent (VarnProcessor& processorToUse, std::function<void()> themeChanged);
    ~VarnContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** What paint draws that changes only with the theme, the accents and the size: background,
        glows, panels, captions and footer. paint keeps it in an image at the device scale. */
    void paintBackground (juce::Graphics&) const;

    /** The two live readouts under the big knobs. */
    void paintReadouts (juce::Graphics&) const;

    /** The editor's 33 ms update: spectra, meters, character highlight, readout strips. */
    void tick();

    /** The plain value of a parameter, one atomic load. */
    float parameterValue (const char* parameterId) const;

    void onCharacterClicked (int index);
    void onPresetBoxClicked();
    void refreshPresetName();
    void onPreviousClicked();
    void onNextClicked();
    void onMenuClicked();

    /** The preset menu's and the save dialog's on-change callback: shows the current name, and
        does nothing once the content is gone. */
    std::function<void()> makePresetChangedCallback();

    /** The header menu: one item, "Visit " and the web site's domain. */
    static juce::PopupMenu buildHeaderMenu();

    /** The header menu's result callback. It holds its own copy of the launcher and never
        touches the content, so it is safe after the editor has closed. */
    std::function<void (int)> makeMenuResultCallback() const;

    static constexpr int headerMenuItemId = 5;
    static constexpr int buttonCount = 8;

    VarnProcessor& processor;
    zeb::zeb_default::Header header;
    zeb::zeb_default::Knob pitchKnob;
    zeb::zeb_default::Knob formantKnob;
    zeb::zeb_default::Knob fineKnob;
    zeb::zeb_default::Knob glideKnob;
    zeb::zeb_default::Knob widthKnob;
    zeb::zeb_default::Knob lowCutKnob;
    zeb::zeb_default::Knob dryKnob;
    zeb::zeb_default::Knob wetKnob;
    zeb::zeb_default::Knob outputKnob;
    ModeSwitch modeSwitch;
    zeb::zeb_default::Segmented engineSwitch;
    zeb::zeb_default::Toggle linkToggle;
    VarnDisplay display;
    juce::OwnedArray<CharButton> charButtons;
    zeb::zeb_default::Meter inMeter { "IN" };
    zeb::zeb_default::Meter outMeter { "OUT" };
    float inputPeak = 0.0f;
    float outputPeak = 0.0f;
    int shownCharacter = -1;

    /** Opens an address in the browser; replaceable so tests launch nothing. */
    std::function<void (const juce::URL&)> launchWebSite = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

private:
    struct BackgroundKey
    {
        float scale = 0.0f;
        bool light = false;
        juce::Colour primary, secondary;
        int width = 0, height = 0;

        bool operator== (const BackgroundKey& other) const
        {
            return scale == other.scale && light == other.light && primary == other.primary
                   && secondary == other.secondary && width == other.width && height == other.height;
        }
    };

    juce::Image backgroundImage;
    BackgroundKey backgroundKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnContent)
};
