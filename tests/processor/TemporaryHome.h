#pragma once

#include <juce_core/juce_core.h>

/** The test process's home folder: a fresh temporary folder, set as HOME before any test runs,
    so the presets folder (Documents/QORVIST/ZEB-VARN/Presets) never touches the real one. */
namespace TemporaryHome
{
juce::File folder();
juce::File presetsFolder();

/** Deletes every file in the presets folder. */
void clearPresets();

/** Writes text as it stands into the presets folder and returns the file. */
juce::File writePreset (const juce::String& fileName, const juce::String& text);
} // namespace TemporaryHome
