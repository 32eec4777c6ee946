#pragma once

#include <juce_events/juce_events.h>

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
