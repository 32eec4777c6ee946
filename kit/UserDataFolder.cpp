#include "kit/UserDataFolder.h"

#include <filesystem>

namespace zeb
{

namespace
{
// The user's Documents folder, or the empty file when it cannot be obtained. Without a home
// folder JUCE's fallback becomes "/Documents"; nothing is kept at the root.
juce::File documentsFolder()
{
    if (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().isEmpty())
        return {};

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}
} // namespace

juce::File getUserDataFolder()
{
    const auto documents = documentsFolder();

    if (documents == juce::File())
        return {};

    const auto folder = documents.getChildFile ("QORVIST").getChildFile ("ZEB");
    folder.createDirectory();
    return folder;
}

juce::File getUserDataFile (const juce::String& fileName)
{
    const auto folder = getUserDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile (fileName);
}

juce::String loadSettingsText (const juce::File& file)
{
    if (! isRegularFile (file))
        return {};

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    juce::MemoryBlock data;
    // One byte more than allowed tells an oversized file from one of exactly the limit.
    const auto read = stream.readIntoMemoryBlock (data, (ssize_t) maxSettingsFileBytes + 1);

    if ((juce::int64) read > maxSettingsFileBytes)
        return {};

    return juce::String::createStringFromData (data.getData(), (int) data.getSize());
}

bool saveSettingsText (const juce::File& file, const juce::String& text)
{
    // Without its folder the write fails anyway; JUCE would also assert on the way in debug builds.
    if (! file.getParentDirectory().isDirectory())
        return false;

    return file.replaceWithText (text, false, false, "\r\n");
}

} // namespace zeb
