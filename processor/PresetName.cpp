#include "processor/PresetName.h"

PresetName::PresetName (juce::String initialName)
    : name (std::move (initialName))
{
}

juce::String PresetName::get() const
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    return name;
}

void PresetName::set (juce::String newName)
{
    {
        const juce::SpinLock::ScopedLockType scoped (lock);
        std::swap (name, newName);
    }
    // newName now holds the previous text and releases it here, outside the lock.
}

PresetName& PresetName::operator= (juce::String newName)
{
    set (std::move (newName));
    return *this;
}
