// Writes and reads the standalone's settings file the way JUCE's standalone application does:
// the same file options, the device setup under "audioSetup", "shouldMuteInput", and the
// processor's state blob base64-encoded under "filterState".
//
//   live_settings write <pitch semitones>   JACK ("system" ports), input unmuted, the given pitch
//   live_settings show                      prints the saved state's pitch and glide

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// As juce::StandaloneFilterApp sets them up.
juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    return options;
}

float plainValue (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged->convertFrom0to1 (ranged->getValue());

    return std::numeric_limits<float>::quiet_NaN();
}

int write (float pitch)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == "pitch")
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (pitch));

    juce::MemoryBlock state;
    processor->getStateInformation (state);

    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    setup.setAttribute ("audioOutputDeviceName", "system");
    setup.setAttribute ("audioInputDeviceName", "system");

    juce::PropertiesFile settings (settingsOptions());
    settings.setValue ("audioSetup", &setup);
    settings.setValue ("shouldMuteInput", false);
    settings.setValue ("filterState", state.toBase64Encoding());

    if (! settings.saveIfNeeded())
        return 1;

    std::cout << settings.getFile().getFullPathName() << "\n";
    return 0;
}

int show()
{
    juce::PropertiesFile settings (settingsOptions());
    juce::MemoryBlock state;

    if (! state.fromBase64Encoding (settings.getValue ("filterState")) || state.isEmpty())
    {
        std::cout << "no saved state\n";
        return 1;
    }

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setStateInformation (state.getData(), (int) state.getSize());

    std::cout << "pitch=" << plainValue (*processor, "pitch") << " glide=" << plainValue (*processor, "glide") << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::String command = argc > 1 ? argv[1] : "";

    if (command == "write" && argc == 3)
        return write (juce::String (argv[2]).getFloatValue());

    if (command == "show" && argc == 2)
        return show();

    std::cerr << "usage: live_settings write <pitch semitones> | live_settings show\n";
    return 2;
}
