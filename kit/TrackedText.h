#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zeb
{

/** Draws one line of text in g's current colour with `tracking` pixels added between glyphs,
    placed horizontally by the justification and always centred vertically. Never curtails or
    clips. Returns the tracked width. */
float drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                       float tracking, juce::Justification justification);

} // namespace zeb
