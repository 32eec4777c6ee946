#pragma once

#include <juce_core/juce_core.h>

namespace zeb
{

/** Documents/QORVIST/ZEB, created when missing; the empty juce::File when there is no home
    folder (HOME set but empty). Nothing is cached; a failed creation is ignored, so the folder
    named may not exist. Message thread. */
juce::File getUserDataFolder();

/** The named file in getUserDataFolder(), or the empty juce::File when there is no such folder. */
juce::File getUserDataFile (const juce::String& fileName);

/** The whole text of a small settings file, as juce::File::loadFileAsString gives it. Anything that
    is not a regular file of at most maxSettingsFileBytes (a pipe, a device, a huge file) reads as
    empty, like an unreadable file, so a settings read never blocks or loads much. */
juce::String loadSettingsText (const juce::File& file);

/** Writes text the way the kit's settings files are written (8-bit, no header bytes, "\r\n"
    line ends, through a temporary file). Returns false when the write failed. */
bool saveSettingsText (const juce::File& file, const juce::String& text);

constexpr juce::int64 maxSettingsFileBytes = 64 * 1024;

} // namespace zeb
