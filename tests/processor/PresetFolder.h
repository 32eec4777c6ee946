#pragma once

#include "common/TemporaryHome.h"

/** The presets folder under the test process's temporary home. */
namespace TemporaryHome
{
inline juce::File presetsFolder()
{
    return folder().getChildFile ("Documents/QORVIST/ZEB-VARN/Presets");
}

/** Deletes every file in the presets folder. */
inline void clearPresets()
{
    presetsFolder().deleteRecursively();
    presetsFolder().createDirectory();
}

/** Writes text as it stands into the presets folder and returns the file. */
inline juce::File writePreset (const juce::String& fileName, const juce::String& text)
{
    presetsFolder().createDirectory();
    auto file = presetsFolder().getChildFile (fileName);
    file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return file;
}
} // namespace TemporaryHome
