#pragma once

#include "processor/VarnProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The three-way "mode" selector ("SHIFT", "HARMONY", "OCTAVER"). A click sets the mode and puts
    "dry" and "wet" to that mode's values, as three gestures. Keeps no copy of the mode: paint
    reads the parameter, so a repaint shows a mode set elsewhere. Message thread. */
class ModeSwitch : public juce::Component
{
public:
    explicit ModeSwitch (VarnProcessor& processorToUse);

    /** Selects the third of the width the release lies in; a release outside is ignored. */
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    /** One gesture: begin, the plain value snapped and normalised, end. Unknown ids are skipped. */
    void setParameterByName (const juce::String& parameterId, float plainValue);

    VarnProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSwitch)
};
