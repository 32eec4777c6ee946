#include "processor/DocumentsFolder.h"

juce::File getDocumentsFolder()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // Without a home folder JUCE's fallback becomes "/Documents"; never file presets at the root.
    if (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().isEmpty())
        return {};

    return documents;
}
