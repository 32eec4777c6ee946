#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One pill of the voice-character row. A release inside calls onClick with index; the button
    never changes active itself (the editor's tick does, and repaints it). Message thread. */
class CharButton : public juce::Component
{
public:
    CharButton (int indexToUse, juce::String caption);
    ~CharButton() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onClick;
    int index;          // the voice character, 1 to 8
    juce::String label; // the caption
    bool active = false;

private:
    friend struct CharButtonProbe;

    /** The pill in its active, hovered or resting look; paint asks isMouseOver. */
    void paintPill (juce::Graphics& g, bool mouseOver);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CharButton)
};
