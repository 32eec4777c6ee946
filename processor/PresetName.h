#pragma once

#include <juce_core/juce_core.h>

/** The current preset name, read and replaced from the message thread and from a host's own
    threads (program changes, state save and restore) at the same time.

    A copy always holds a whole name. The lock guards only the string handle: inside it a reader
    bumps a reference count and a writer swaps two pointers, so it is held for a few instructions,
    never across an allocation or a free (the replaced text is released after the lock). The name
    never reaches the audio thread, so this is no lock on the audio path. */
class PresetName
{
public:
    explicit PresetName (juce::String initialName);

    juce::String get() const;
    void set (juce::String newName);

    PresetName& operator= (juce::String newName);

private:
    mutable juce::SpinLock lock;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE (PresetName)
};
