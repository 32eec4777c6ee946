/*
 * Gives tests a live plug-in to drive: the bundle is scanned for a description, which is then
 * turned into an instance that the caller owns. A failed scan or creation comes back as a null
 * pointer, so callers check before use.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Scans and instantiates the built ZEB-VARN.vst3 through JUCE's VST3 hosting. */
struct HostedPlugin
{
    static juce::File bundle() { return juce::File (VARN_VST3_BUNDLE).getLinkedTarget(); }

    static std::unique_ptr<juce::PluginDescription> describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle().getFullPathName());
        /* Two or more descriptions fail just as none does. The array deletes its entries on
           return, hence the copy below. */
        if (found.size() != 1)
            return nullptr;
        return std::make_unique<juce::PluginDescription> (*found[0]);
    }

    static std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 48000.0, int blockSize = 512)
    {
        auto description = describe();
        if (description == nullptr)
            return nullptr;

        juce::VST3PluginFormat format;
        juce::String error;
        return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    }

    /** The host's message loop: latency and parameter notifications travel through it. */
    static void pump (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    static juce::AudioProcessorParameter* find (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        /* The match is exact and case-sensitive, and the first hit wins. The pointer stays valid
           only as long as the plug-in. */
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }
};
