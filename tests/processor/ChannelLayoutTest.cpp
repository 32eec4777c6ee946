#include "processor/ParameterIds.h"
#include "processor/ProcessorFixture.h"

#include "common/AudioMeasure.h"
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Set = juce::AudioChannelSet;
using Channels = std::vector<std::vector<float>>;

juce::AudioProcessor::BusesLayout layoutOf (const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

/** A processor on the given layout, prepared at 48 kHz, shifting with some dry and width, on the
    given engine. */
std::unique_ptr<VarnProcessor> makeProcessor (const Set& in, const Set& out, int engineType)
{
    auto processor = std::make_unique<VarnProcessor>();
    EXPECT_TRUE (processor->setBusesLayout (layoutOf (in, out)));
    processor->prepareToPlay (48000.0, 512);
    setPlain (*processor, ParameterIds::engine, (float) engineType);
    setPlain (*processor, ParameterIds::pitch, 5.0f);
    setPlain (*processor, ParameterIds::width, 40.0f);
    setPlain (*processor, ParameterIds::dry, 30.0f);
    return processor;
}

/** Runs the channels through in blocks of 512 samples, as a host hands them over; the buffer
    holds exactly these channels, whatever the layout. */
Channels render (VarnProcessor& processor, Channels channels)
{
    const int total = (int) channels[0].size();
    std::vector<float*> pointers;
    for (auto& ch : channels)
        pointers.push_back (ch.data());

    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += 512)
    {
        juce::AudioBuffer<float> block (pointers.data(), (int) pointers.size(), start, juce::jmin (512, total - start));
        processor.processBlock (block, midi);
    }
    return channels;
}

void expectSame (const std::vector<float>& actual, const std::vector<float>& expected, float tolerance,
                 const std::string& what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t k = 0; k < actual.size(); ++k)
        ASSERT_NEAR (actual[k], expected[k], tolerance) << what << ", sample " << k;
}

const int engines[] = { EngineType::natural, EngineType::smooth };
} // namespace

TEST (ChannelLayouts, MonoInStereoOutIsTheStereoResultWithTheInputOnBothSides)
{
    const auto voice = audio::harmonicTone (170.0, 48000.0, 24000);
    // What a buffer's second channel may hold before the processor sees it: it is no input.
    const auto leftover = audio::whiteNoise (24000, 0.8f, 7);

    for (const int engineType : engines)
    {
        const auto what = "engine " + std::to_string (engineType);

        auto monoToStereo = makeProcessor (Set::mono(), Set::stereo(), engineType);
        const auto out = render (*monoToStereo, { voice, leftover });

        auto stereoToStereo = makeProcessor (Set::stereo(), Set::stereo(), engineType);
        const auto expected = render (*stereoToStereo, { voice, voice });

        // The width detunes the sides, so a copied left side would not pass for the right.
        ASSERT_GT (audio::rms (expected[1]), 0.05) << what;
        std::vector<float> sideDifference (expected[0].size());
        for (size_t k = 0; k < sideDifference.size(); ++k)
            sideDifference[k] = expected[0][k] - expected[1][k];
        ASSERT_GT (audio::rms (sideDifference), 0.01) << what;

        expectSame (out[0], expected[0], 0.0f, what + ", left");
        expectSame (out[1], expected[1], 0.0f, what + ", right");
    }
}

// A host may hand over fewer or more channels than the layout says: only the buffer's own
// channels are touched, a lone channel is processed as mono, and extra outputs come back silent.
TEST (ChannelLayouts, BuffersWithOtherChannelCountsStayInsideTheBuffer)
{
    const auto voice = audio::harmonicTone (170.0, 48000.0, 6000);
    const auto noise = audio::whiteNoise (6000, 0.5f, 3);

    // The engine alone on one channel, with the settings makeProcessor gives.
    auto mono = voice;
    EngineRig rig;
    rig.settings().engineType = EngineType::smooth;
    rig.settings().pitchSemitones = 5.0f;
    rig.settings().width = 40.0f * 0.01f;
    rig.settings().dry = 30.0f * 0.01f;
    rig.runMono (mono);

    const std::pair<Set, Set> layouts[] = {
        { Set::stereo(), Set::stereo() },
        { Set::mono(), Set::stereo() },
    };

    for (const auto& [in, out] : layouts)
    {
        const auto what = in.getDescription() + " in, " + out.getDescription() + " out";

        auto fewer = makeProcessor (in, out, EngineType::smooth);
        expectSame (render (*fewer, { voice })[0], mono, 0.0f, (what + ", one channel").toStdString());

        // Four channels: those past the layout's channels come back silent, the others as with
        // a buffer of the layout's own size.
        const int used = juce::jmax (in.size(), out.size());
        auto exact = makeProcessor (in, out, EngineType::smooth);
        Channels own { voice, noise };
        own.resize ((size_t) used);
        const auto expected = render (*exact, own);

        auto more = makeProcessor (in, out, EngineType::smooth);
        const auto four = render (*more, { voice, noise, noise, noise });

        for (int ch = 0; ch < 4; ++ch)
        {
            const auto channel = (what + ", channel " + juce::String (ch)).toStdString();

            if (ch >= used)
                EXPECT_EQ (audio::rms (four[(size_t) ch]), 0.0) << channel;
            else
                expectSame (four[(size_t) ch], expected[(size_t) ch], 0.0f, channel);
        }

        EXPECT_GT (audio::rms (four[0]), 0.05) << what;

        // An empty block touches neither the engine nor the display.
        const auto count = more->display.writeCount.load();
        juce::AudioBuffer<float> empty (juce::jmax (in.size(), out.size()), 0);
        juce::MidiBuffer midi;
        more->processBlock (empty, midi);
        EXPECT_EQ (more->display.writeCount.load(), count) << what;
    }
}

// A host changes the layout only between two preparations; nothing played on the old layout may
// come out on the new one, on either side.
TEST (ChannelLayouts, ALayoutChangeBetweenPreparesLeavesNoOldAudio)
{
    const std::pair<Set, Set> sequence[] = {
        { Set::stereo(), Set::stereo() },
        { Set::mono(), Set::stereo() },
        { Set::stereo(), Set::stereo() },
        { Set::mono(), Set::stereo() },
    };

    for (const int engineType : engines)
    {
        VarnProcessor processor;
        setPlain (processor, ParameterIds::engine, (float) engineType);
        setPlain (processor, ParameterIds::dry, 100.0f);
        setPlain (processor, ParameterIds::width, 50.0f);

        for (const auto& [in, out] : sequence)
        {
            const auto what = "engine " + juce::String (engineType) + ", " + in.getDescription() + " in, "
                              + out.getDescription() + " out";
            ASSERT_TRUE (processor.setBusesLayout (layoutOf (in, out))) << what;
            processor.prepareToPlay (48000.0, 512);

            const int channels = juce::jmax (in.size(), out.size());
            const auto silence = render (processor, Channels ((size_t) channels, std::vector<float> (4096, 0.0f)));
            for (int ch = 0; ch < out.size(); ++ch)
                EXPECT_EQ (audio::rms (silence[(size_t) ch]), 0.0) << what << ", channel " << ch;

            // Loud audio on every channel, for the next layout to forget.
            const auto played =
                render (processor, Channels ((size_t) channels, audio::harmonicTone (200.0, 48000.0, 6000)));
            EXPECT_GT (audio::rms (played[0]), 0.05) << what;
        }
    }
}
