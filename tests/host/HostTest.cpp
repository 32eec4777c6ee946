#include "HostFixture.h"

#include <gtest/gtest.h>

#include <random>

TEST (HostedVst3, ScansAsOneStereoEffectFromDunmere)
{
    ASSERT_TRUE (HostedPlugin::bundle().isDirectory()) << HostedPlugin::bundle().getFullPathName();
    ASSERT_TRUE (HostedPlugin::bundle().getChildFile ("Contents/x86_64-linux/ZEB-VARN.so").existsAsFile());

    const auto description = HostedPlugin::describe();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "ZEB-VARN");
    EXPECT_EQ (description->manufacturerName, "DUNMERE");
    EXPECT_EQ (description->version, "1.0.0");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_TRUE (description->category.contains ("Fx"));
    EXPECT_TRUE (description->category.contains ("Pitch Shift"));
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST (HostedVst3, ExposesTheThirteenParametersInOrder)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);

    const juce::StringArray names { "Mode", "Pitch", "Fine", "Formant", "Glide", "Width", "Dry",
                                    "Wet", "Output", "Low Cut", "Engine", "Link Formant", "Character" };
    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), names.size());

    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (params[i]->getName (100), names[i]) << i;
        EXPECT_TRUE (params[i]->isAutomatable()) << i;
    }

    EXPECT_EQ (params[1]->getText (params[1]->getValue(), 100), "0 st");
    EXPECT_EQ (params[7]->getText (params[7]->getValue(), 100), "100 %");
    EXPECT_EQ (params[9]->getText (params[9]->getValue(), 100), "100 Hz");
    EXPECT_NE (plugin->getBypassParameter(), nullptr);
}

TEST (HostedVst3, ReportsItsLatencyAndDelaysTheDryPathByIt)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);

    auto layout = plugin->getBusesLayout();
    EXPECT_EQ (layout.getMainInputChannelSet(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (layout.getMainOutputChannelSet(), juce::AudioChannelSet::stereo());

    plugin->setRateAndBufferSizeDetails (48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);
    HostedPlugin::pump();
    EXPECT_EQ (plugin->getLatencySamples(), 2048);

    auto* wet = HostedPlugin::find (*plugin, "Wet");
    auto* dry = HostedPlugin::find (*plugin, "Dry");
    ASSERT_TRUE (wet != nullptr && dry != nullptr);
    wet->setValueNotifyingHost (0.0f);
    dry->setValueNotifyingHost (1.0f);

    std::mt19937 rng (21);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    const int blocks = 20;
    std::vector<float> inL, inR, outL, outR;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        for (int k = 0; k < 512; ++k)
        {
            buffer.setSample (0, k, noise (rng));
            buffer.setSample (1, k, noise (rng));
            inL.push_back (buffer.getSample (0, k));
            inR.push_back (buffer.getSample (1, k));
        }
        plugin->processBlock (buffer, midi);
        for (int k = 0; k < 512; ++k)
        {
            outL.push_back (buffer.getSample (0, k));
            outR.push_back (buffer.getSample (1, k));
        }
    }

    const int latency = plugin->getLatencySamples();
    for (size_t k = (size_t) latency + 2000; k < outL.size(); ++k)
    {
        ASSERT_FLOAT_EQ (outL[k], inL[k - (size_t) latency]) << k;
        ASSERT_FLOAT_EQ (outR[k], inR[k - (size_t) latency]) << k;
    }

    plugin->releaseResources();
    plugin->prepareToPlay (96000.0, 512);
    HostedPlugin::pump();
    EXPECT_EQ (plugin->getLatencySamples(), 2263);
    plugin->releaseResources();
}
