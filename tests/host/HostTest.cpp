/*
 * Drives the built VST3 through JUCE's hosting classes and checks what a host sees of it: scan
 * description, parameters, programs, latency, state and channel layouts. The scan test reads only
 * the bundle and its description, while the others create fresh instances through HostedPlugin.
 * Most follow one path: prepare, pump, set normalised parameter values, push 512-sample blocks
 * through processBlock, then compare the collected output or saved state with what is expected.
 * Parameter and program changes travel to the plug-in with a block, so blocks must run before a
 * result is read.
 */
#include "HostFixture.h"
#include "common/Onset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

TEST (HostedVst3, ScansAsOneStereoEffectFromDunmere)
{
    // Checked before the scan, so that a bundle that was not built fails with its path and not as
    // a null description.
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

    const juce::StringArray names { "Mode", "Pitch",  "Fine",    "Formant", "Glide",        "Width",    "Dry",
                                    "Wet",  "Output", "Low Cut", "Engine",  "Link Formant", "Character" };
    const auto& params = plugin->getParameters();
    // At least, not exactly, thirteen: the wrapper adds parameters of its own, such as the program
    // parameter. The assertion also keeps the indexing below inside the list.
    ASSERT_GE (params.size(), names.size());

    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (params[i]->getName (100), names[i]) << i;
        EXPECT_TRUE (params[i]->isAutomatable()) << i;
    }

    // Indices follow the names above: 1 is Pitch, 7 is Wet and 9 is Low Cut. Nothing has been set
    // on this instance, so the texts are those of the default values.
    EXPECT_EQ (params[1]->getText (params[1]->getValue(), 100), "0 st");
    EXPECT_EQ (params[7]->getText (params[7]->getValue(), 100), "100 %");
    EXPECT_EQ (params[9]->getText (params[9]->getValue(), 100), "100 Hz");
    EXPECT_NE (plugin->getBypassParameter(), nullptr);
}

// Sends noise through with only the dry path open and expects the same samples back, late by the
// reported latency. The same instance is then prepared at a second rate, where the latency in
// samples has to change with it.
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
    // Normalised values, so 0 and 1 are the ends of each range. The exact comparison below holds
    // only if Dry at its top, with Output at its default, gives unity gain.
    wet->setValueNotifyingHost (0.0f);
    dry->setValueNotifyingHost (1.0f);

    // The fixed seed repeats the same noise on every run. Noise matches itself at one shift only,
    // where a steady tone would also match a whole period off; separate draws for left and right
    // reveal swapped or mixed channels.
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
            // Copied before processBlock, which overwrites the buffer with the output.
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
    // Twenty blocks give 10240 samples. With a latency of 2048 the comparison starts at 4048 and
    // covers the last 6192, which leaves the Wet and Dry changes time to take hold first.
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

namespace
{
/** The preset name inside a hosted instance's state: the plug-in's own blob travels base64 in
    the host's "IComponent" element. */
juce::String presetNameIn (const juce::MemoryBlock& hostState)
{
    // Input that is not JUCE's binary XML gives null here; that, a missing element and a blob too
    // short to hold text all end in the same marker string, so a comparison with a preset name
    // fails readably.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return "<no component state>";

    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    // More than 8 bytes are needed because 8 are skipped below; a shorter blob would make the
    // remaining length negative.
    if (component.getSize() <= 8)
        return "<no component state>";

    // Past the magic and length, whose bytes may be 0.
    const auto text =
        juce::String::fromUTF8 (static_cast<const char*> (component.getData()) + 8, (int) component.getSize() - 8);
    // Cuts the text between the first preset=" and the next quote: preset="Demon" gives Demon.
    // Without the attribute the result is an empty string. XML escapes in a name are not decoded.
    return text.fromFirstOccurrenceOf ("preset=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
}

// Normalised values as the host holds them, for the plug-in's own thirteen parameters only; the
// wrapper's extra ones come after these and are left out.
std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (int i = 0; i < 13; ++i)
        values.push_back (plugin.getParameters()[i]->getValue());
    return values;
}

/** Equal within a step: the source's host-side values are unsnapped, the plug-in's snapped. */
void expectSameValues (const std::vector<float>& actual, const std::vector<float>& expected, const char* when)
{
    // A size mismatch ends only this helper, not the calling test; it is there to keep expected[i]
    // in range.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 0.01f) << when << ", parameter " << i;
}

// Runs silence through the plug-in to carry pending changes across. The pump after each block
// gives messages sent in response a chance to arrive.
void processBlocks (juce::AudioPluginInstance& plugin, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        // Cleared every time, because the buffer still holds the previous block's output.
        buffer.clear();
        plugin.processBlock (buffer, midi);
        HostedPlugin::pump (5);
    }
}
} // namespace

TEST (HostedVst3, ListsTheSeventeenFactoryPrograms)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    // Valid indices are 0 to 16; the first, one inner and the last name are checked, so a shifted
    // list shows up.
    ASSERT_EQ (plugin->getNumPrograms(), 17);
    EXPECT_EQ (plugin->getProgramName (0), "Default");
    EXPECT_EQ (plugin->getProgramName (3), "Demon");
    EXPECT_EQ (plugin->getProgramName (16), "Subtle Doubler");
}

TEST (HostedVst3, StateRestoresIntoAFreshInstanceAndSurvivesProcessing)
{
    auto source = HostedPlugin::create();
    ASSERT_NE (source, nullptr);
    source->prepareToPlay (48000.0, 512);
    // The program goes first, with blocks to deliver it, since loading it afterwards would
    // overwrite the thirteen values set below.
    source->setCurrentProgram (12); // "Harmony 3rd Up" becomes the preset name
    processBlocks (*source, 2);     // the program change reaches the plug-in with a block

    // Then every parameter away from the program and from its default.
    const float normalised[13] = { 1.0f, 0.3f, 0.8f, 0.65f, 0.9f, 0.25f, 0.4f, 0.55f, 0.2f, 0.7f, 0.0f, 1.0f, 0.5f };
    for (int i = 0; i < 13; ++i)
        source->getParameters()[i]->setValueNotifyingHost (normalised[i]);
    // The state comes from the plug-in's side, so these blocks have to deliver the new values
    // before it is saved.
    processBlocks (*source, 4);

    const auto expected = valuesOf (*source);
    juce::MemoryBlock state;
    source->getStateInformation (state);
    // Moving every parameter must not change the preset name.
    EXPECT_EQ (presetNameIn (state), "Harmony 3rd Up");

    auto restored = HostedPlugin::create();
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (48000.0, 512);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    HostedPlugin::pump();
    expectSameValues (valuesOf (*restored), expected, "after the restore");

    // The wrapper's program parameter must not load a program over the restored state.
    processBlocks (*restored, 20);
    expectSameValues (valuesOf (*restored), expected, "after processing");

    // Saving again is how the restored name is seen: the value comparisons above do not cover it.
    juce::MemoryBlock again;
    restored->getStateInformation (again);
    EXPECT_EQ (presetNameIn (again), "Harmony 3rd Up");
    restored->releaseResources();
    source->releaseResources();
}

namespace
{
/** Power of the signal at one frequency (a single DFT bin, any frequency). */
double powerAt (const std::vector<float>& signal, double frequency, double sampleRate)
{
    // Correlates the signal with a cosine and a sine, so the phase of the tone does not matter.
    // Dividing by the squared length makes the result independent of duration: a sine of amplitude
    // 0.5 gives about 0.5 * 0.5 / 4 = 0.0625. The signal must not be empty.
    double re = 0.0, im = 0.0;
    const double step = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    for (size_t k = 0; k < signal.size(); ++k)
    {
        re += signal[k] * std::cos (step * (double) k);
        im += signal[k] * std::sin (step * (double) k);
    }
    return (re * re + im * im) / (double) (signal.size() * signal.size());
}
} // namespace

// Each layout as a host sets it before preparing, on both engines: a tone that starts after
// silence comes out on every output channel a fifth up, starting where the latency says.
TEST (HostedVst3, EveryAcceptedLayoutShiftsAToneAlignedToTheLatency)
{
    using Set = juce::AudioChannelSet;
    const std::pair<Set, Set> layouts[] = {
        { Set::stereo(), Set::stereo() },
        { Set::mono(), Set::stereo() },
    };

    constexpr double rate = 48000.0;
    // 100 ms of silence, then tone up to one second.
    constexpr int onset = 4800, total = 48000;
    // Seven semitones up: 220 * 1.4983 is about 329.6 Hz.
    const double shifted = 220.0 * std::pow (2.0, 7.0 / 12.0);
    std::vector<float> tone ((size_t) total, 0.0f);
    for (int k = onset; k < total; ++k)
        tone[(size_t) k] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (k - onset) / rate);

    for (const auto& [in, out] : layouts)
    {
        for (const float engine : { 0.0f, 1.0f }) // NATURAL, SMOOTH
        {
            const auto what =
                in.getDescription() + " in, " + out.getDescription() + " out, engine " + juce::String (engine);

            // A new instance for each combination, so no audio or setting carries over from the
            // one before.
            auto plugin = HostedPlugin::create (rate, 512);
            ASSERT_NE (plugin, nullptr);

            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (in);
            layout.outputBuses.add (out);
            ASSERT_TRUE (plugin->setBusesLayout (layout)) << what;
            ASSERT_EQ (plugin->getTotalNumInputChannels(), in.size()) << what;
            ASSERT_EQ (plugin->getTotalNumOutputChannels(), out.size()) << what;

            plugin->setRateAndBufferSizeDetails (rate, 512);
            plugin->prepareToPlay (rate, 512);
            HostedPlugin::pump();
            const int latency = plugin->getLatencySamples();
            EXPECT_EQ (latency, 2048) << what;

            auto* pitch = HostedPlugin::find (*plugin, "Pitch");
            auto* engineParameter = HostedPlugin::find (*plugin, "Engine");
            ASSERT_TRUE (pitch != nullptr && engineParameter != nullptr);
            // Pitch runs from -24 to +24 semitones, so +7 is 31 / 48, about 0.646. The text check
            // below confirms that mapping.
            pitch->setValueNotifyingHost ((7.0f + 24.0f) / 48.0f);
            engineParameter->setValueNotifyingHost (engine);
            ASSERT_EQ (pitch->getText (pitch->getValue(), 100), "+7 st") << what;

            // Processing is in place, so the buffer needs room for the larger side: mono in and
            // stereo out takes two channels.
            const int channels = juce::jmax (in.size(), out.size());
            juce::AudioBuffer<float> buffer (channels, 512);
            juce::MidiBuffer midi;
            std::vector<std::vector<float>> output ((size_t) out.size());

            for (int start = 0; start < total; start += 512)
            {
                for (int ch = 0; ch < channels; ++ch)
                    buffer.copyFrom (ch, 0, tone.data() + start, 512);
                plugin->processBlock (buffer, midi);
                for (int ch = 0; ch < out.size(); ++ch)
                    output[(size_t) ch].insert (output[(size_t) ch].end(), buffer.getReadPointer (ch),
                                                buffer.getReadPointer (ch) + 512);
            }

            for (int ch = 0; ch < out.size(); ++ch)
            {
                const auto& y = output[(size_t) ch];
                // The onset: where the 64-sample RMS first reaches half its settled value. A
                // frame-based voice smears the start of a tone around its frame, both ways.
                const auto windowRms = [&y] (size_t from, size_t length) {
                    double sum = 0.0;
                    for (size_t k = from; k < from + length; ++k)
                        sum += (double) y[k] * y[k];
                    return std::sqrt (sum / (double) length);
                };
                // Measured from sample 24000 on, well after the tone is due at 4800 + 2048 = 6848,
                // so the smeared start does not lower the reference level.
                const double settledRms = windowRms ((size_t) total / 2, (size_t) total / 2);
                // Both engines land within a few milliseconds; a latency off by a block would not.
                EXPECT_NEAR (audio::halfLevelOnset (y, settledRms), (double) (onset + latency), 128.0)
                    << what << ", channel " << ch;

                // The input tone has an RMS of about 0.35; this rejects a voice that is nearly
                // silent, which the ratio below would not notice.
                EXPECT_GT (settledRms, 0.1) << what << ", channel " << ch;
                const std::vector<float> settled (y.begin() + total / 2, y.end());
                // A factor of 100 in power is 20 dB: the shifted tone must dominate, with hardly
                // any of the original pitch left.
                EXPECT_GT (powerAt (settled, shifted, rate), 100.0 * powerAt (settled, 220.0, rate))
                    << what << ", channel " << ch;
            }

            plugin->releaseResources();
        }
    }
}

// Hosts that ask for a mono output (a strict-I/O mono track) get stereo out and keep it.
TEST (HostedVst3, RefusesEveryMonoOutputAndKeepsStereoOut)
{
    using Set = juce::AudioChannelSet;

    for (const auto& in : { Set::mono(), Set::stereo() })
    {
        auto plugin = HostedPlugin::create();
        ASSERT_NE (plugin, nullptr);

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (Set::mono());
        EXPECT_FALSE (plugin->setBusesLayout (layout)) << in.getDescription();
        // A refusal must also leave the old layout in place, not a half-applied one.
        EXPECT_EQ (plugin->getBusesLayout().getMainOutputChannelSet(), Set::stereo()) << in.getDescription();
    }
}
