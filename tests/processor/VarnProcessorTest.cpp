#include "processor/ProcessorFixture.h"

#include "common/AudioMeasure.h"
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace
{
struct LatencyListener : juce::AudioProcessorListener
{
    int latencyChanges = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyChanges;
    }
};

juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    juce::AudioProcessor::BusesLayout layout;
    if (! in.isDisabled())
        layout.inputBuses.add (in);
    if (! out.isDisabled())
        layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST (VarnProcessor, DescribesItselfToTheHost)
{
    VarnProcessor processor;
    EXPECT_EQ (processor.getName(), "ZEB-VARN");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (processor.parameters.state.getType().toString(), "ZEBVARN");
}

TEST (VarnProcessor, ReportsTheLatencyOnlyWhenItChanges)
{
    VarnProcessor processor;
    EXPECT_EQ (processor.getLatencySamples(), 2048);

    LatencyListener listener;
    processor.addListener (&listener);

    processor.prepareToPlay (44100.0, 512);
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor.getLatencySamples(), 2048);
    EXPECT_EQ (listener.latencyChanges, 0);

    processor.prepareToPlay (96000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 2263);
    EXPECT_EQ (listener.latencyChanges, 1);

    processor.prepareToPlay (96000.0, 1024);
    EXPECT_EQ (listener.latencyChanges, 1);
    processor.removeListener (&listener);
}

TEST (VarnProcessor, AcceptsMonoOrStereoOnEachSideAndNothingElse)
{
    VarnProcessor processor;
    using Set = juce::AudioChannelSet;

    const struct
    {
        Set in, out;
        bool accepted;
    } rows[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::createLCR(), Set::stereo(), false },
        { Set::stereo(), Set::createLCR(), false },
        { Set::mono(), Set::quadraphonic(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    for (const auto& row : rows)
    {
        const auto what = row.in.getDescription() + " in, " + row.out.getDescription() + " out";
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (row.in, row.out)), row.accepted) << what;

        // The rule itself, with the buses present but disabled, as a host may ask.
        juce::AudioProcessor::BusesLayout withBuses;
        withBuses.inputBuses.add (row.in);
        withBuses.outputBuses.add (row.out);
        EXPECT_EQ (processor.isBusesLayoutSupported (withBuses), row.accepted) << what;
    }
}

TEST (VarnProcessor, RunsTheEngineInPiecesOfAtMost512Samples)
{
    VarnProcessor processor;
    processor.prepareToPlay (48000.0, 2048);
    setPlain (processor, "dry", 40.0f);
    setPlain (processor, "width", 50.0f);

    const auto left = audio::harmonicTone (200.0, 48000.0, 6800);
    const auto right = audio::sine (330.0, 48000.0, 6800);
    const std::vector<float> warmL (left.begin(), left.begin() + 5500), warmR (right.begin(), right.begin() + 5500);
    const std::vector<float> blockL (left.begin() + 5500, left.end()), blockR (right.begin() + 5500, right.end());
    juce::MidiBuffer midi;

    auto warm = makeBuffer (warmL, warmR);
    processor.processBlock (warm, midi);

    // The glide after a pitch change and the end of voice B's warm-up both fall on piece
    // boundaries, so the 1300 samples come out as the engine gives them for 512, 512 and 276.
    setPlain (processor, "pitch", 7.0f);
    auto buffer = makeBuffer (blockL, blockR);
    processor.display.outputPeak.store (8.0f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.display.writeCount.load(), 6800u);

    EngineRig rig;
    rig.engine->prepare (48000.0, 2, 2048);
    auto& s = rig.settings();
    s.engineType = 1;
    s.dry = 40.0f * 0.01f;
    s.width = 50.0f * 0.01f;
    rig.process (warmL, warmR, 512);
    s.pitchSemitones = 7.0f;
    rig.display->outputPeak.store (8.0f);
    const auto [l, r] = rig.process (blockL, blockR, 512);

    ASSERT_GT (audio::rms (l), 0.01);
    for (int k = 0; k < 1300; ++k)
    {
        ASSERT_EQ (buffer.getSample (0, k), l[(size_t) k]) << k;
        ASSERT_EQ (buffer.getSample (1, k), r[(size_t) k]) << k;
    }

    // Three engine calls, each decaying the peak once.
    EXPECT_EQ (processor.display.outputPeak.load(), rig.display->outputPeak.load());
    EXPECT_EQ (processor.display.outputPeak.load(), 0.9f * (0.9f * (0.9f * 8.0f)));
}

TEST (VarnProcessor, ConvertsParametersIntoEngineSettingsEveryBlock)
{
    VarnProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    const auto& s = processor.engine.settings;

    setPlain (processor, "mode", 2.0f);
    setPlain (processor, "pitch", -7.0f);
    setPlain (processor, "fine", 13.0f);
    setPlain (processor, "formant", 2.5f);
    setPlain (processor, "glide", 120.0f);
    setPlain (processor, "width", 50.0f);
    setPlain (processor, "dry", 25.0f);
    setPlain (processor, "wet", 75.0f);
    setPlain (processor, "output", -6.0f);
    setPlain (processor, "lowcut", 300.0f);
    setPlain (processor, "engine", 0.0f);
    setPlain (processor, "link", 1.0f);
    setPlain (processor, "character", 5.0f);
    buffer.clear();
    processor.processBlock (buffer, midi);

    EXPECT_EQ (s.mode, 2);
    EXPECT_EQ (s.pitchSemitones, -7.0f);
    EXPECT_EQ (s.fineCents, 13.0f);
    EXPECT_FLOAT_EQ (s.formantSemitones, 2.5f);
    EXPECT_EQ (s.glideMs, 120.0f);
    EXPECT_EQ (s.width, 50.0f * 0.01f);
    EXPECT_EQ (s.dry, 25.0f * 0.01f);
    EXPECT_EQ (s.wet, 75.0f * 0.01f);
    EXPECT_FLOAT_EQ (s.outputDb, -6.0f);
    EXPECT_EQ (s.lowCutHz, 300.0f);
    EXPECT_EQ (s.engineType, 0);
    EXPECT_TRUE (s.linkFormant);
    EXPECT_TRUE (s.robot);

    // Every other character clears the Robot flag on the next block; "pitch" arrives already on
    // its whole-semitone step.
    setPlain (processor, "link", 0.0f);
    setPlain (processor, "character", 6.0f);
    setPlain (processor, "pitch", 2.5f);
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (s.linkFormant);
    EXPECT_FALSE (s.robot);
    EXPECT_EQ (s.pitchSemitones, 3.0f);
}

TEST (VarnProcessor, MonoLayoutRunsTheEngineOnOneChannel)
{
    VarnProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    processor.prepareToPlay (48000.0, 512);
    setPlain (processor, "dry", 50.0f);

    const auto input = audio::harmonicTone (150.0, 48000.0, 6000);
    juce::AudioBuffer<float> buffer (1, 6000);
    buffer.copyFrom (0, 0, input.data(), 6000);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EngineRig rig;
    rig.settings().dry = 0.5f;
    rig.settings().engineType = 1;
    auto expected = input;
    rig.runMono (expected);

    for (int k = 0; k < 6000; ++k)
        ASSERT_EQ (buffer.getSample (0, k), expected[(size_t) k]) << k;
}

TEST (VarnProcessor, ClearsExtraChannelsAndIgnoresEmptyBlocks)
{
    VarnProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setPlain (processor, "dry", 100.0f);
    setPlain (processor, "wet", 0.0f);

    juce::AudioBuffer<float> four (4, 4000);
    for (int ch = 0; ch < 4; ++ch)
        for (int k = 0; k < 4000; ++k)
            four.setSample (ch, k, 0.25f);
    juce::MidiBuffer midi;
    processor.processBlock (four, midi);

    EXPECT_EQ (four.getMagnitude (2, 0, 4000), 0.0f);
    EXPECT_EQ (four.getMagnitude (3, 0, 4000), 0.0f);
    EXPECT_EQ (four.getSample (0, 100), 0.0f);    // still inside the latency
    EXPECT_EQ (four.getSample (0, 3999), 0.25f);  // the delayed dry input
    EXPECT_EQ (four.getSample (1, 3999), 0.25f);

    const auto count = processor.display.writeCount.load();
    const auto peak = processor.display.outputPeak.load();
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.display.writeCount.load(), count);
    EXPECT_EQ (processor.display.outputPeak.load(), peak);
}

TEST (VarnProcessor, HandlesBlocksLargerThanPreparedAndOddRates)
{
    for (const double rate : { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        VarnProcessor processor;
        processor.prepareToPlay (rate, 64);
        setPlain (processor, "width", 80.0f);
        setPlain (processor, "pitch", 12.0f);
        setPlain (processor, "dry", 50.0f);

        for (const int size : { 1, 8192, 333, 64 })
        {
            auto buffer = makeBuffer (audio::whiteNoise (size, 0.9f, 11), audio::whiteNoise (size, 0.9f, 12));
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < size; ++k)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, k)) && std::abs (buffer.getSample (ch, k)) <= 4.0f);
        }
    }
}
