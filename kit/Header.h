#pragma once

#include "kit/HeaderControls.h"

namespace zeb::zeb_default
{
/** The editor's top bar: background, logo, wordmark and subtitle, with the row of header
    controls at its right edge. The owner wires the children's hooks and sets the preset name. */
class Header : public juce::Component
{
public:
    Header (juce::String titleToUse, juce::String subtitleToUse);
    ~Header() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    PresetBox presetBox;
    IconButton prevButton { IconButton::previous };
    IconButton nextButton { IconButton::next };
    IconButton menuButton { IconButton::menu };
    ThemeToggle themeToggle;

private:
    // Both use the wordmark font and the baseline of the paint in progress.
    float measureWidth (const juce::String& text) const;
    juce::Path glyphPath (const juce::String& text, float x) const;

    void paintLogo (juce::Graphics&);
    void paintWordmark (juce::Graphics&, float centreX);

    int presetBoxWidth = 150;
    juce::String title;
    juce::String subtitle;

    juce::Font wordmarkFont;
    float baseline = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
} // namespace zeb::zeb_default
