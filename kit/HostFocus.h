#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zeb
{

/** Leaves the keyboard to the window that embeds an editor (a host's plug-in window) once a click
    inside the editor has been handled. JUCE takes the X input focus on every button press, and
    nothing in the editor reads the keyboard, so the host's shortcuts would stop working. While a
    menu that the click opened is up, the editor keeps the focus and its keys (a JUCE menu closes
    itself without the focus, and reads its keys through the editor's window); both go back once
    it is gone. A top-level editor (the standalone) is left alone. Linux only; elsewhere it does
    nothing. Message thread only. */
class HostFocusReturn : private juce::MouseListener, private juce::Timer
{
public:
    explicit HostFocusReturn (juce::Component& editorToWatch);
    ~HostFocusReturn() override;

private:
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback() override;
    void returnKeyboardWhenIdle();

    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE (HostFocusReturn)
};

/** When the component's window is embedded in another window: with keysToHost, moves the X input
    focus to that window if the component's window holds it, and lets key events over the
    component's window pass on to it; without, the component's window takes its key events again.
    False when the window is not embedded (or there is no X). */
bool leaveKeyboardToEmbeddingWindow (juce::Component& component, bool keysToHost);

} // namespace zeb
