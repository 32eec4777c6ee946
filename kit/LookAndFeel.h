#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zeb::zeb_default
{

/** The kit's look: Poppins text, two button styles, accent-framed menus and the rotary knob.
    Colours come from the theme at every call, so a theme flip needs only a repaint (and
    applyTheme for the parts JUCE draws itself). Message thread. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    ~LookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** Button properties: "primary" (as bool) or a set toggle state give the accent style;
        otherwise the presence of "dark" gives the dark style, else the plain one. */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    /** JUCE's item; a text with characters that Poppins lacks is drawn in the font that makeFont
        gives for that text, where JUCE would have drawn it. */
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    juce::Font getLabelFont (juce::Label& label) override;

    /** Draws the knob; a slider property "bipolar" starts the value arc at the top. The
        slider's rotary angles are ignored: the knob always spans -135 to +135 degrees. */
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** The kit's rotary knob in bounds, for a proportion 0..1. Draws nothing below 10 px. */
    static void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion, bool bipolar,
                          bool hovered, bool enabled);
};

} // namespace zeb::zeb_default
