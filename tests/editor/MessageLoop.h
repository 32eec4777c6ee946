#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// JUCE's own step of its message loop; the shipped code has modal loops off, so
// MessageManager::runDispatchLoopUntil does not exist in this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Runs the message loop for about the given time: timers, repaints, window and menu events. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Runs the message loop until `done` holds, for at most the given time; says whether it holds.
    Returns as soon as it does, so a loaded machine (sanitizers, parallel tests) gets time to spare
    without slowing a fast one. */
template <typename Condition>
inline bool pumpUntil (Condition&& done, int timeoutMilliseconds = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

/** Shows the component in a window of its own on the display and gives it the keyboard focus: a
    shown menu closes itself while no component of the process has the focus, which without a
    window manager nothing hands out. */
inline void showInWindow (juce::Component& component)
{
    component.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    component.setVisible (true);
    pumpMessages (100);
    component.setWantsKeyboardFocus (true);
    component.grabKeyboardFocus();
    pumpMessages (20);
}
