#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace zeb::zeb_default
{

/** The process-wide theme: true light, false dark (the start-up state). Message thread. */
extern std::atomic<bool> lightTheme;

/** The twelve colours a theme paints with. */
struct Palette
{
    juce::Colour text;
    juce::Colour textSecondary;
    juce::Colour textMuted;
    juce::Colour outline;
    juce::Colour panelTop;
    juce::Colour panelBottom;
    juce::Colour grid;
    juce::Colour trackOff;
    juce::Colour controlFill;
    juce::Colour background;
    juce::Colour knobTicks;
    juce::Colour knobArc;
};

/** The two accent colours; kit gradients run from primary to secondary. */
struct Accents
{
    juce::Colour primary;
    juce::Colour secondary;
};

/** The light or the dark palette, by lightTheme. */
const Palette& getPalette();

/** The one mutable accent pair, kit defaults until a product assigns its own. */
Accents& getAccents();

/** Writes the theme's colours into the colour ids of the parts JUCE draws itself. */
void applyTheme (juce::LookAndFeel_V4& lookAndFeel);

/** One raised panel: shadow, gradient body, outline and top highlight. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

/** Repaints the component and, depth first, every descendant. */
void repaintTree (juce::Component& component);

/** "theme.txt" in the user data folder. */
juce::File getThemeFile();

/** Sets lightTheme from the theme file when it exists: light only for "light" in any case. */
void readThemeFile();

/** Writes "light" or "dark" to the theme file; false when the write failed. */
bool writeThemeFile (bool light);

} // namespace zeb::zeb_default
