#include "FuzzSupport.h"

#include "processor/UntrustedXml.h"

#include <cstdio>

// Any bytes as a preset file in the presets folder. A file that loads leaves finite, in-range
// values and the file's name; one that does not changes nothing.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzz::processor();
    auto& presets = processor.presetManager;
    static const auto file = PresetManager::getPresetsFolder().getChildFile ("fuzz.zebp");

    presets.currentName = "before";
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    if (! file.replaceWithData (data, size))
        std::abort();

    const bool loaded = presets.loadPresetFile (file);
    fuzz::checkParameters (processor);

    juce::MemoryBlock after;
    processor.getStateInformation (after);

    if (loaded ? presets.currentName.get() != "fuzz" : after != before)
    {
        std::fprintf (stderr, "a preset file that %s changed the wrong things\n", loaded ? "loaded" : "failed to load");
        std::abort();
    }

    return 0;
}
