/*
 * Checks the processor from the host's side (bus layouts, reported latency, parameter conversion,
 * block handling), then drives it and the bare engine with difficult signals at many sample rates.
 * Two tests use the engine as their reference: an EngineRig gets the same input and settings as a
 * VarnProcessor and the samples must match exactly, so settings, chunk boundaries and call order
 * have to agree on both sides. Parameters go in through setPlain and show in the engine's settings
 * after the next processBlock. The signal helpers return the left output with the engine's count
 * of non-finite voice chunks.
 */
#include "processor/ParameterIds.h"
#include "processor/ProcessorFixture.h"

#include "common/AudioMeasure.h"
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// Counts only notifications whose details mark a latency change, since the same callback also
// reports other kinds of change.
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

// Leaves a disabled side out entirely, so the layout has zero buses there instead of one disabled
// bus. Disabled in with stereo out, for example, gives no input bus and one output bus.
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
    // Fatal checks, because getBus returns null for a missing bus and the name checks below
    // dereference it.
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

    // The first two rates leave the latency at 2048, so this is the first prepare that should
    // notify. Repeating 96000 with another block size must keep the count at one.
    processor.prepareToPlay (96000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 2263);
    EXPECT_EQ (listener.latencyChanges, 1);

    processor.prepareToPlay (96000.0, 1024);
    EXPECT_EQ (listener.latencyChanges, 1);
    // The listener is destroyed before the processor, which was declared first, so it must be
    // detached while both still exist.
    processor.removeListener (&listener);
}

TEST (VarnProcessor, AcceptsMonoOrStereoInWithStereoOutAndNothingElse)
{
    VarnProcessor processor;
    using Set = juce::AudioChannelSet;

    const struct
    {
        Set in, out;
        bool accepted;
    } rows[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        // A mono output would be silenced by a host that sends the channels it scanned.
        { Set::mono(), Set::mono(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::mono(), false },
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
        // JUCE compares the bus counts with the processor's own before asking
        // isBusesLayoutSupported, so a row with a side left out fails on the count alone and never
        // reaches the rule.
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

    // 6800 samples split into 5500 to warm up and 1300 to compare. The left and right tones
    // differ, so swapped channels would show.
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
    // A seed far above the signal's own level leaves the decay in charge: 8 becomes 7.2, 6.48 and
    // then 5.832 over the three pieces. A different number of engine calls would leave a different
    // value.
    processor.display.outputPeak.store (8.0f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.display.writeCount.load(), 6800u);

    EngineRig rig;
    rig.engine->prepare (48000.0, 2, 2048);
    auto& s = rig.settings();
    // The processor's engine parameter is untouched here, so the comparison relies on its default
    // being 1.
    s.engineType = 1;
    // Kept as a product because the samples are compared exactly: 40.0f * 0.01f rounds to one
    // float step below 0.4f.
    s.dry = 40.0f * 0.01f;
    s.width = 50.0f * 0.01f;
    rig.process (warmL, warmR, 512);
    s.pitchSemitones = 7.0f;
    rig.display->outputPeak.store (8.0f);
    const auto [l, r] = rig.process (blockL, blockR, 512);

    // Guards against two silent outputs passing as equal.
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
    // AudioBuffer does not initialise its samples when constructed, so it is cleared before the
    // engine reads it.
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

// No layout has one output, but a host may still hand over a single channel.
TEST (VarnProcessor, AOneChannelBufferRunsTheEngineOnOneChannel)
{
    VarnProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setPlain (processor, "dry", 50.0f);

    const auto input = audio::harmonicTone (150.0, 48000.0, 6000);
    juce::AudioBuffer<float> buffer (1, 6000);
    buffer.copyFrom (0, 0, input.data(), 6000);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EngineRig rig;
    // 50.0f * 0.01f rounds to exactly 0.5f, so the plain literal still gives matching samples.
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
    // Dry only, so the settled output is the input delayed by the latency of 2048: sample 100 is
    // still zero and sample 3999 carries the constant 0.25. Channels 2 and 3 start at 0.25 as
    // well, so reading zero there proves they were cleared.
    setPlain (processor, "wet", 0.0f);

    juce::AudioBuffer<float> four (4, 4000);
    for (int ch = 0; ch < 4; ++ch)
        for (int k = 0; k < 4000; ++k)
            four.setSample (ch, k, 0.25f);
    juce::MidiBuffer midi;
    processor.processBlock (four, midi);

    EXPECT_EQ (four.getMagnitude (2, 0, 4000), 0.0f);
    EXPECT_EQ (four.getMagnitude (3, 0, 4000), 0.0f);
    EXPECT_EQ (four.getSample (0, 100), 0.0f);   // still inside the latency
    EXPECT_EQ (four.getSample (0, 3999), 0.25f); // the delayed dry input
    EXPECT_EQ (four.getSample (1, 3999), 0.25f);

    const auto count = processor.display.writeCount.load();
    const auto peak = processor.display.outputPeak.load();
    // A block of zero samples must neither advance the write count nor decay the peak, as an
    // engine call would.
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.display.writeCount.load(), count);
    EXPECT_EQ (processor.display.outputPeak.load(), peak);
}

namespace
{
enum class Feed
{
    engineChunks,  // the engine alone, in chunks of 512
    hostBlocks,    // the processor prepared for blocks of 64, fed blocks of 1, 8192, 333 and 64
    randomSettings // the engine with every setting and the chunk length drawn afresh for each chunk
};

enum class Signal
{
    silence,
    dc,
    square, // full scale, its fundamental near 110 Hz
    noise,  // full scale
    bursts  // full-scale noise with bursts of a full-scale square
};

// In engine units and shared by the host and engine feeds, so one expected pitch serves both.
// Width is a fraction here; the host feed multiplies it by 100 because that parameter is in
// percent.
constexpr float hardPitch = 5.0f, hardFormant = -4.0f, hardWidth = 0.5f;

// Cuts the half period to whole samples, so the real fundamental lies at or a little above 110 Hz:
// at 8 kHz, 8000 / 220 gives 36 samples and 8000 / 72 = 111.1 Hz. Anything that needs the true
// pitch has to work back from this value.
int squareHalfPeriod (double rate)
{
    return (int) (rate / 220.0);
}

// The noise seeds derive from the rate, so each rate gets the same samples on every run, and the
// bursts use a different seed from the plain noise.
std::vector<float> hardSignal (Signal signal, double rate)
{
    // Two seconds at 8 kHz down to a quarter of a second at 192 kHz.
    const int n = juce::jlimit (16000, 48000, (int) (0.5 * rate));

    switch (signal)
    {
        case Signal::silence:
            return std::vector<float> ((size_t) n, 0.0f);
        case Signal::dc:
            return std::vector<float> ((size_t) n, 0.7f);
        case Signal::square:
        {
            std::vector<float> square ((size_t) n);
            for (int i = 0; i < n; ++i)
                square[(size_t) i] = (i / squareHalfPeriod (rate)) % 2 == 0 ? 1.0f : -1.0f;
            return square;
        }
        case Signal::noise:
            return audio::whiteNoise (n, 1.0f, (uint32_t) rate);
        case Signal::bursts:
        {
            auto bursts = audio::whiteNoise (n, 1.0f, (uint32_t) rate + 1);
            // Every 4000 samples the first 1500 are overwritten by the square and the rest stay
            // noise; the inner limit keeps a burst inside the buffer. The half period is 40
            // samples whatever the rate, so the square sounds at 600 Hz at 48 kHz but at 100 Hz at
            // 8 kHz.
            for (size_t k = 0; k < bursts.size(); k += 4000)
                for (size_t j = k; j < std::min (bursts.size(), k + 1500); ++j)
                    bursts[j] = (j / 40) % 2 == 0 ? 1.0f : -1.0f;
            return bursts;
        }
    }

    return {};
}

/** Runs the signal through a processor as a host would; returns the left output and the engine's
    count of non-finite voice chunks. */
std::pair<std::vector<float>, uint32_t> runHostBlocks (const std::vector<float>& input, double rate, int engineType,
                                                       int mode)
{
    VarnProcessor processor;
    processor.prepareToPlay (rate, 64);
    setPlain (processor, ParameterIds::engine, (float) engineType);
    setPlain (processor, ParameterIds::mode, (float) mode);
    setPlain (processor, ParameterIds::pitch, hardPitch);
    setPlain (processor, ParameterIds::formant, hardFormant);
    setPlain (processor, ParameterIds::width, hardWidth * 100.0f);
    setPlain (processor, ParameterIds::dry, 0.0f);
    setPlain (processor, ParameterIds::wet, 100.0f);

    auto buffer = makeBuffer (input, input);
    juce::MidiBuffer midi;
    // The sizes repeat in a cycle of 8590 samples and the last block takes whatever is left. For
    // 16000 samples the blocks are 1, 8192, 333, 64, 1 and 7409, so a processor prepared for 64
    // has to accept far longer blocks.
    const int sizes[] = { 1, 8192, 333, 64 };

    for (int start = 0, i = 0; start < buffer.getNumSamples(); ++i)
    {
        const int n = std::min (sizes[i % 4], buffer.getNumSamples() - start);
        // Refers to the memory of buffer instead of copying it, so each block is processed in
        // place and buffer holds the whole output after the loop.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (block, midi);
        start += n;
    }

    const float* left = buffer.getReadPointer (0);
    return { { left, left + buffer.getNumSamples() }, processor.engine.nonFiniteVoiceChunks() };
}

std::pair<std::vector<float>, uint32_t> runEngineChunks (const std::vector<float>& input, double rate, int engineType,
                                                         int mode)
{
    EngineRig rig (rate);
    auto& s = rig.settings();
    s.engineType = engineType;
    s.mode = mode;
    s.pitchSemitones = hardPitch;
    s.formantSemitones = hardFormant;
    s.width = hardWidth;
    // Braced initialisers are evaluated from left to right, so the signal has been processed
    // before the chunk count is read. A call to make_pair would not promise that order.
    return { rig.process (input, input).first, rig.engine->nonFiniteVoiceChunks() };
}

// Takes the generator by reference, so its state runs on from one rate and signal to the next.
// Adding or reordering a draw changes the settings drawn after it.
std::pair<std::vector<float>, uint32_t> runRandomSettings (const std::vector<float>& input, double rate,
                                                           std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    EngineRig rig (rate, 1 + (int) (unit (rng) * 8191));
    auto left = input, right = input;

    for (size_t start = 0; start < left.size();)
    {
        auto& s = rig.settings();
        s.pitchSemitones = std::round (unit (rng) * 48.0f - 24.0f);
        s.fineCents = unit (rng) * 200.0f - 100.0f;
        s.formantSemitones = unit (rng) * 24.0f - 12.0f;
        s.glideMs = unit (rng) * 500.0f;
        s.width = unit (rng);
        s.dry = unit (rng);
        s.wet = unit (rng);
        s.outputDb = unit (rng) * 36.0f - 24.0f;
        s.lowCutHz = 20.0f + unit (rng) * 580.0f;
        s.engineType = unit (rng) < 0.5f ? EngineType::natural : EngineType::smooth;
        // 2.99 keeps the truncated result within 0 to 2 even if the draw comes out at 1.0.
        s.mode = (int) (unit (rng) * 2.99f);
        s.linkFormant = unit (rng) < 0.5f;
        s.robot = unit (rng) < 0.2f;

        // Between 1 and 512 samples and never zero, so the loop advances each time; the remaining
        // length caps the last chunk.
        const auto n = std::min<size_t> (left.size() - start, 1 + (size_t) (unit (rng) * 511.0f));
        float* ch[2] = { left.data() + start, right.data() + start };
        rig.engine->process (ch, 2, (int) n, *rig.display);
        start += n;
    }

    return { left, rig.engine->nonFiniteVoiceChunks() };
}
} // namespace

TEST (HardSignals, VoicesStayFiniteAndVoicedInputKeepsItsPitchAtEveryRate)
{
    // The output guard keeps any output finite and within 4, even of a voice that blows up on
    // every chunk; so this checks the voices' own output and what reaches the ear.
    struct Row
    {
        Feed feed;
        std::vector<double> rates;
    };

    const Row rows[] = {
        { Feed::engineChunks,
          { 8000.0, 11025.0, 16000.0, 18000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0,
            192000.0 } },
        { Feed::hostBlocks, { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0 } },
        { Feed::randomSettings, { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 } },
    };

    std::mt19937 rng (7);

    for (const auto& row : rows)
    {
        for (const double rate : row.rates)
        {
            for (const auto signal : { Signal::silence, Signal::dc, Signal::square, Signal::noise, Signal::bursts })
            {
                const auto input = hardSignal (signal, rate);

                for (const int engineType : { EngineType::natural, EngineType::smooth })
                {
                    for (const int mode : { VoiceMode::shift, VoiceMode::octaver })
                    {
                        const bool random = row.feed == Feed::randomSettings;
                        if (random && (engineType != EngineType::natural || mode != VoiceMode::shift))
                            continue; // drawn per chunk

                        const auto [out, nonFinite] = random ? runRandomSettings (input, rate, rng)
                                                      : row.feed == Feed::hostBlocks
                                                          ? runHostBlocks (input, rate, engineType, mode)
                                                          : runEngineChunks (input, rate, engineType, mode);
                        const auto where = testing::Message()
                                           << "feed " << (int) row.feed << " rate " << rate << " signal "
                                           << (int) signal << " engine " << engineType << " mode " << mode;

                        EXPECT_EQ (nonFinite, 0u) << where;

                        if (signal == Signal::silence)
                        {
                            // Exact zero is demanded, so even faint noise from an engine fails.
                            // The level check further down could not pass on silence, hence the
                            // continue.
                            EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.0f; }))
                                << where;
                            continue;
                        }

                        // Random runs have no fixed gain or pitch to compare with, and a constant
                        // input has no pitch, so the non-finite count is their whole check.
                        if (random || signal == Signal::dc)
                            continue;

                        // The second half is past the latency and the warm-up of voice A.
                        const std::vector<float> steady (out.begin() + (std::ptrdiff_t) out.size() / 2, out.end());
                        EXPECT_GT (audio::rms (steady), 0.1) << where;

                        // The smooth voice's 2048-point frame resolves the square's shifted fundamental
                        // only up to 96 kHz; at 8 kHz it drives the square into the output clamp.
                        const bool measurable = engineType == EngineType::natural || (rate > 8000.0 && rate <= 96000.0);

                        if (signal == Signal::square && measurable)
                        {
                            const double f0 = rate / (2.0 * squareHalfPeriod (rate));
                            // The octaver is expected an octave under the shift, at 5 - 12 = -7
                            // semitones. In shift mode the left output is raised by 12 cents at
                            // full width, so by 6 cents here, giving 5.06. At 48 kHz the input's
                            // 48000 / 436 = 110.09 Hz should become about 73.5 Hz and 147.5 Hz.
                            const double semitones =
                                mode == VoiceMode::octaver ? hardPitch - 12.0 : hardPitch + 0.12 * hardWidth;
                            const double expected = f0 * std::pow (2.0, semitones / 12.0);
                            // The search window leaves out the unshifted fundamental, which sits
                            // at about 0.75 times the expected pitch in shift mode and 1.5 times
                            // in octaver mode.
                            const double measured =
                                audio::peakFrequency (steady, rate, 0.8 * expected, 1.25 * expected);
                            // A tolerance of 2 cents is tighter than the 6 cents added by the
                            // width, so a missing width offset fails in shift mode.
                            EXPECT_NEAR (audio::centsBetween (measured, expected), 0.0, 2.0) << where;
                        }
                    }
                }
            }
        }
    }
}
