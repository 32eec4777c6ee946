#include "engine/EngineFixture.h"

#include "common/AudioMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int natural = EngineType::natural;
constexpr int smooth = EngineType::smooth;

// Settings under which both voices reproduce their input: no shift, no low cut, wet only.
void identitySettings (EngineSettings& s, int engineType)
{
    s = EngineSettings {};
    s.engineType = engineType;
    s.lowCutHz = 20.0f;
    s.glideMs = 0.0f;
}

// Only the delayed dry signal reaches the output.
void dryOnlySettings (EngineSettings& s)
{
    identitySettings (s, natural);
    s.wet = 0.0f;
    s.dry = 1.0f;
}
} // namespace

TEST (VarnEngineLatency, FollowsTheNaturalVoiceAboveTheSmoothVoicesDelay)
{
    struct Row
    {
        double rate;
        int naturalLatency, engineLatency;
    };

    for (const auto& row : { Row { 44100.0, 1042, 2048 }, Row { 48000.0, 1134, 2048 }, Row { 88200.0, 2080, 2080 },
                             Row { 96000.0, 2263, 2263 }, Row { 192000.0, 4522, 4522 } })
    {
        EngineRig rig (row.rate);
        EXPECT_EQ (rig.engine->voiceA.latencySamples, row.naturalLatency) << row.rate;
        EXPECT_EQ (rig.engine->latencySamples, row.engineLatency) << row.rate;
    }
}

TEST (VarnEngineDryPath, IsTheInputDelayedExactlyByTheLatency)
{
    for (const double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const int chunk : { 512, 1, 77 })
        {
            EngineRig rig (rate);
            dryOnlySettings (rig.settings());

            const int latency = rig.engine->latencySamples;
            const int total = latency + (int) (0.03 * rate) + 3000;
            auto left = audio::whiteNoise (total, 0.5f, 1);
            auto right = audio::whiteNoise (total, 0.5f, 2);
            const auto [outL, outR] = rig.process (left, right, chunk);

            // After the 30 ms ramps the output is the dry input, bit for bit.
            for (int k = latency + (int) (0.03 * rate) + 1; k < total; ++k)
            {
                ASSERT_EQ (outL[(size_t) k], left[(size_t) (k - latency)]) << rate << " " << chunk << " " << k;
                ASSERT_EQ (outR[(size_t) k], right[(size_t) (k - latency)]) << rate << " " << chunk << " " << k;
            }
        }
    }
}

TEST (VarnEngineWetPath, IsAlignedWithTheDryPathAtNoShift)
{
    struct Row
    {
        int engineType;
        double rate;
        int wetDelay;
    };

    // Above 86870 Hz both engines follow the natural voice's latency.
    for (const auto& row :
         { Row { natural, 44100.0, 2048 }, Row { natural, 48000.0, 2048 }, Row { natural, 96000.0, 2263 },
           Row { smooth, 48000.0, 2048 }, Row { smooth, 96000.0, 2263 } })
    {
        EngineRig rig (row.rate);
        identitySettings (rig.settings(), row.engineType);

        auto input = audio::whiteNoise (12000, 0.05f, 4);
        const auto [outL, outR] = rig.process (input, input);
        EXPECT_EQ (audio::bestLag (input, outL, 3000), row.wetDelay) << row.engineType << " " << row.rate;
        EXPECT_EQ (outL, outR);
    }
}

TEST (VarnEngineWetPath, SmoothIsItsVoiceDelayedUpToTheLatencyBitForBit)
{
    // Up to 86870 Hz the ring adds nothing, so the output is the smooth voice's own, unchanged.
    struct Row
    {
        double rate;
        int addedDelay;
    };

    for (const auto& row :
         { Row { 44100.0, 0 }, Row { 48000.0, 0 }, Row { 86870.0, 0 }, Row { 88200.0, 32 }, Row { 192000.0, 2474 } })
    {
        EngineRig rig (row.rate);
        identitySettings (rig.settings(), smooth);
        rig.settings().pitchSemitones = 5.0f;
        rig.settings().formantSemitones = -3.0f;
        ASSERT_EQ (rig.engine->latencySamples - SmoothVoice::latency, row.addedDelay) << row.rate;

        SmoothVoice voice;
        voice.prepare (row.rate);
        voice.pitchTarget = std::pow (2.0, 5.0 / 12.0);
        voice.formantTarget = std::pow (2.0, -3.0 / 12.0);

        const auto input = audio::harmonicTone (180.0, row.rate, 3 * rig.engine->latencySamples + 5000);
        std::vector<float> expected (input.size(), 0.0f);
        for (size_t k = 0; k + (size_t) row.addedDelay < input.size(); ++k)
            expected[k + (size_t) row.addedDelay] = voice.processSample (input[k]);

        const auto [outL, outR] = rig.process (input, input, 333);
        ASSERT_GT (audio::rms (expected), 0.05) << row.rate;
        EXPECT_EQ (outL, expected) << row.rate;
        EXPECT_EQ (outR, expected) << row.rate;
    }
}

TEST (VarnEngineModes, AnEngineSwitchPlaysNothingOfTheOtherEngine)
{
    // Both engines pass through the same delay rings, which hold NATURAL's 914 samples at 48 kHz
    // and SMOOTH's 2474 at 192 kHz. Either engine, chosen straight after the other played a
    // tone, starts on silence.
    const juce::ScopedNoDenormals noDenormals;

    for (const double rate : { 48000.0, 192000.0 })
        for (const int first : { natural, smooth })
        {
            const auto what = testing::Message() << rate << " Hz, from engine " << first;
            EngineRig rig (rate);
            identitySettings (rig.settings(), first);
            rig.settings().pitchSemitones = 3.0f;

            auto tone = audio::harmonicTone (220.0, rate, (int) rate / 2);
            auto toneR = tone;
            rig.run (tone, toneR);
            ASSERT_GT (audio::rms (tone.data() + (int) rate / 4, (int) rate / 4), 0.1) << what;

            rig.settings().engineType = first == natural ? smooth : natural;
            std::vector<float> quiet ((size_t) rate / 4, 0.0f), quietR = quiet;
            rig.run (quiet, quietR);

            const auto loud = [] (float x) { return x != 0.0f; };
            EXPECT_EQ (std::find_if (quiet.begin(), quiet.end(), loud), quiet.end()) << what;
            EXPECT_EQ (std::find_if (quietR.begin(), quietR.end(), loud), quietR.end()) << what;
        }
}

TEST (VarnEngineModes, HarmonyProcessesExactlyLikeShift)
{
    const auto tone = audio::harmonicTone (220.0, 48000.0, 20000);

    for (const int engineType : { natural, smooth })
    {
        std::vector<float> outputs[2];

        for (const int mode : { VoiceMode::shift, VoiceMode::harmony })
        {
            EngineRig rig;
            auto& s = rig.settings();
            s.engineType = engineType;
            s.mode = mode;
            s.pitchSemitones = 3.0f;
            s.width = 0.5f;
            s.dry = 0.3f;
            outputs[mode] = rig.process (tone, tone).first;
        }

        EXPECT_EQ (outputs[0], outputs[1]) << engineType;
    }
}

TEST (VarnEngineModes, OctaverWarmUpCarriesVoiceAOnBothSides)
{
    // Until voice B has run for 3 x latency samples, each side is 0.75 A + 0.5 A.
    const auto tone = audio::harmonicTone (220.0, 48000.0, 6144);

    for (const int engineType : { natural, smooth })
    {
        EngineRig octaver, shift;
        identitySettings (octaver.settings(), engineType);
        identitySettings (shift.settings(), engineType);
        octaver.settings().mode = VoiceMode::octaver;
        shift.settings().pitchSemitones = -12.0f;

        const auto [octL, octR] = octaver.process (tone, tone);
        const auto [shiftL, shiftR] = shift.process (tone, tone);

        for (size_t k = 0; k < tone.size(); ++k)
        {
            ASSERT_NEAR (octL[k], 1.25f * shiftL[k], 1.0e-6f) << engineType << " " << k;
            ASSERT_EQ (octL[k], octR[k]);
        }
    }
}

TEST (VarnEngineModes, VoiceBStaysOffUpToAWidthOfOneThousandth)
{
    const auto tone = audio::harmonicTone (180.0, 48000.0, 12000);

    for (const int engineType : { natural, smooth })
    {
        EngineRig rig;
        identitySettings (rig.settings(), engineType);
        rig.settings().pitchSemitones = 2.0f;
        rig.settings().width = 0.001f;
        const auto [l, r] = rig.process (tone, tone);
        EXPECT_EQ (l, r) << engineType;
    }
}

TEST (VarnEngineGlide, TargetsFollowModeAndWidthAndGlideOncePerChunk)
{
    EngineRig rig;
    auto& s = rig.settings();
    s.pitchSemitones = 7.0f;
    s.fineCents = 50.0f;
    s.width = 0.5f;
    s.glideMs = 40.0f;

    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    rig.run (l, r);

    // The first chunk after prepare jumps to the targets.
    EXPECT_DOUBLE_EQ (rig.engine->voiceA.params.semitones, 7.5 + 0.12 * (double) 0.5f);
    EXPECT_DOUBLE_EQ (rig.engine->voiceB.params.semitones, 7.5 - 0.12 * (double) 0.5f);

    s.mode = VoiceMode::octaver;
    s.width = 0.0f;
    const double before = rig.engine->voiceA.params.semitones;
    rig.run (l, r);
    const double a = std::exp (-512.0 / (40.0 * 0.001 * 48000.0));
    EXPECT_DOUBLE_EQ (rig.engine->voiceA.params.semitones, before + (-4.5 - before) * (1.0 - a));

    // Below half a millisecond the change lands at the next chunk.
    s.glideMs = 0.4f;
    rig.run (l, r);
    EXPECT_DOUBLE_EQ (rig.engine->voiceA.params.semitones, -4.5);
    EXPECT_DOUBLE_EQ (rig.engine->voiceB.params.semitones, 19.5);

    // A new preparation jumps again.
    s.glideMs = 40.0f;
    s.mode = VoiceMode::shift;
    rig.engine->prepare (48000.0, 2, 512);
    rig.run (l, r);
    EXPECT_DOUBLE_EQ (rig.engine->voiceA.params.semitones, 7.5);
}

TEST (VarnEngineVoiceParams, FormantRatioFollowsPitchOnlyWhenLinked)
{
    VarnEngine engine;
    auto& s = engine.settings;

    struct Row
    {
        float formant;
        bool link;
        double semitones;
        double inverse;
    };

    for (const auto& row :
         { Row { 0.0f, false, 12.0, 1.0 }, Row { 0.0f, true, 12.0, 0.5 }, Row { 0.0f, true, 30.0, 0.5 },
           Row { 12.0f, true, -12.0, 1.0 }, Row { -12.0f, false, 0.0, 2.0 }, Row { -12.0f, true, -24.0, 2.0 },
           Row { 6.0f, false, 0.0, 1.0 / std::pow (2.0, 0.5) } })
    {
        s.formantSemitones = row.formant;
        s.linkFormant = row.link;
        const auto p = engine.makeVoiceParams (row.semitones);
        EXPECT_NEAR (p.inverseFormantRatio, row.inverse, 1.0e-12) << row.formant << " " << row.semitones;
        EXPECT_EQ (p.semitones, row.semitones);
    }

    s.robot = false;
    EXPECT_EQ (engine.makeVoiceParams (0.0).scaleMask, 0);
    s.robot = true;
    const auto robot = engine.makeVoiceParams (0.0);
    EXPECT_EQ (robot.scaleMask, 1);
    EXPECT_EQ (robot.trackerThreshold, 0.5);
    EXPECT_EQ (robot.wetMix, 1.0);
    EXPECT_EQ (robot.referencePitch, 440.0);
    EXPECT_EQ (robot.snapMode, 0);
}

TEST (VarnEngineLowCut, FiltersTheWetSignalOnly)
{
    const auto low = audio::sine (60.0, 48000.0, 24000, 0.5f);
    const auto measured = [&] (float lowCutHz, float wet, float dry) {
        EngineRig rig;
        identitySettings (rig.settings(), smooth);
        rig.settings().lowCutHz = lowCutHz;
        rig.settings().wet = wet;
        rig.settings().dry = dry;
        const auto out = rig.process (low, low).first;
        return audio::rms (out.data() + 12000, 12000);
    };

    const double input = audio::rms (low);
    EXPECT_NEAR (measured (20.0f, 1.0f, 0.0f), input, 0.01 * input);
    EXPECT_NEAR (measured (21.0f, 1.0f, 0.0f), input, 0.01 * input);
    EXPECT_LT (measured (600.0f, 1.0f, 0.0f), 0.02 * input); // two octaves under a 12 dB/oct corner and more
    EXPECT_LT (measured (120.0f, 1.0f, 0.0f), 0.4 * input);
    EXPECT_NEAR (measured (600.0f, 0.0f, 1.0f), input, 1.0e-6); // the dry path is never filtered
}

TEST (VarnEngineGuards, RunawayVoiceOutputIsDiscardedForTheWholeChunk)
{
    // DC passes the unshifted voices; 8.5 is over the voice limit, 7.5 is only clamped.
    struct Row
    {
        float level;
        float expected;
    };

    for (const int engineType : { natural, smooth })
    {
        for (const auto& row : { Row { 7.5f, 4.0f }, Row { -7.5f, -4.0f }, Row { 8.5f, 0.0f }, Row { -8.5f, 0.0f } })
        {
            EngineRig rig;
            identitySettings (rig.settings(), engineType);
            std::vector<float> dc (8192, row.level);
            const auto [l, r] = rig.process (dc, dc);

            // A rejected voice restarts from silence, so between rejections only its rounding of
            // the silence before the step comes through.
            for (size_t k = 4096; k < 8192; ++k)
            {
                ASSERT_NEAR (l[k], row.expected, 1.0e-5f) << engineType << " " << row.level << " " << k;
                ASSERT_EQ (r[k], l[k]);
            }
        }
    }
}

TEST (VarnEngineGuards, NonFiniteOutputFallsBackToTheDelayedDryOnBothSides)
{
    EngineRig rig;
    identitySettings (rig.settings(), smooth);
    auto left = audio::sine (300.0, 48000.0, 8192, 0.1f);
    auto right = audio::sine (500.0, 48000.0, 8192, 0.2f);
    const int spot = 5000 - 2048;
    left[(size_t) spot] = std::numeric_limits<float>::infinity();

    const auto [l, r] = rig.process (left, right);

    // The infinite dry sample reaches the output 2048 samples later, clamped; the other side
    // carries its own delayed dry sample, without the wet and dry gains.
    EXPECT_EQ (l[5000], 4.0f);
    EXPECT_EQ (r[5000], right[(size_t) spot]);

    for (size_t k = 0; k < l.size(); ++k)
    {
        ASSERT_TRUE (std::isfinite (l[k]) && std::abs (l[k]) <= 4.0f) << k;
        ASSERT_TRUE (std::isfinite (r[k]) && std::abs (r[k]) <= 4.0f) << k;
    }
}

TEST (VarnEngineGuards, OutputIsClampedToFour)
{
    EngineRig rig;
    dryOnlySettings (rig.settings());
    std::vector<float> left (6000, 5.0f), right (6000, -7.0f);
    const auto [l, r] = rig.process (left, right);
    EXPECT_EQ (l.back(), 4.0f);
    EXPECT_EQ (r.back(), -4.0f);
}

TEST (VarnEngineDisplay, RingsHoldAlignedInputAndOutputAndPeaksDecayPerCall)
{
    EngineRig rig;
    identitySettings (rig.settings(), natural);
    rig.settings().wet = 0.5f;
    rig.settings().dry = 0.5f;

    auto left = audio::whiteNoise (3000, 0.5f, 5);
    auto right = audio::whiteNoise (3000, 0.25f, 6);
    auto outL = left, outR = right;
    rig.run (outL, outR, 300);
    auto& d = *rig.display;

    EXPECT_EQ (d.writeCount.load(), 3000u);
    for (int k = 2048; k < 3000; ++k)
    {
        const auto i = (size_t) k & DisplayBuffer::ringMask;
        ASSERT_EQ (d.input[i].load(), (left[(size_t) (k - 2048)] + right[(size_t) (k - 2048)]) * 0.5f) << k;
        ASSERT_EQ (d.output[i].load(), (outL[(size_t) k] + outR[(size_t) k]) * 0.5f) << k;
    }

    // The input peak is the undelayed mono input; the output peak the larger side.
    float lastInputPeak = 0.0f, lastOutputPeak = 0.0f;
    for (int k = 2700; k < 3000; ++k)
    {
        lastInputPeak = std::max (lastInputPeak, std::abs ((left[(size_t) k] + right[(size_t) k]) * 0.5f));
        lastOutputPeak = std::max ({ lastOutputPeak, std::abs (outL[(size_t) k]), std::abs (outR[(size_t) k]) });
    }
    EXPECT_GE (d.inputPeak.load(), lastInputPeak);
    EXPECT_GE (d.outputPeak.load(), lastOutputPeak);

    // One sample of silence still decays both peaks by 0.9, however short the call.
    d.inputPeak.store (1.0f);
    d.outputPeak.store (0.5f);
    d.writeCount.store (0xfffffffeu);
    float zero[2] = { 0.0f, 0.0f };
    float* ch[2] = { zero, zero + 1 };
    rig.settings().dry = 0.0f;
    rig.engine->prepare (48000.0, 2, 512);
    rig.engine->process (ch, 2, 1, d);
    EXPECT_FLOAT_EQ (d.inputPeak.load(), 0.9f);
    EXPECT_FLOAT_EQ (d.outputPeak.load(), 0.45f);

    std::vector<float> silence (5, 0.0f), silenceR (5, 0.0f);
    rig.run (silence, silenceR);
    EXPECT_EQ (d.writeCount.load(), 4u); // wraps modulo 2^32
}

TEST (VarnEngineDisplay, NonFiniteSamplesNeverRaiseThePeaks)
{
    // One odd sample in a chunk of 0.25: a non-finite mono input is skipped like NaN, a finite
    // one counts, however large. 0.9 x inf would otherwise stay infinite for good.
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        float left, right, inputPeak;
    };

    for (const auto& row :
         { Row { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.25f, 0.25f }, Row { "+inf", inf, inf, 0.25f },
           Row { "-inf", -inf, -inf, 0.25f }, Row { "inf - inf", inf, -inf, 0.25f },
           Row { "a mean that overflows", 3.0e38f, 3.0e38f, 0.25f }, Row { "a denormal", 1.0e-40f, 1.0e-40f, 0.25f },
           Row { "1e38", 1.0e38f, 1.0e38f, 1.0e38f } })
    {
        for (const int engineType : { natural, smooth })
        {
            const auto what = testing::Message() << row.what << ", engine " << engineType;
            EngineRig rig;
            rig.settings().engineType = engineType;
            rig.settings().dry = 1.0f;

            std::vector<float> left (512, 0.25f), right (512, 0.25f);
            left[100] = row.left;
            right[100] = row.right;
            rig.run (left, right);
            EXPECT_EQ (rig.display->inputPeak.load(), row.inputPeak) << what;
            EXPECT_LE (rig.display->outputPeak.load(), 4.0f) << what;

            // Silence after it: both peaks keep decaying by 0.9 a chunk.
            float inputPeak = row.inputPeak;
            for (int chunk = 0; chunk < 300; ++chunk)
            {
                std::vector<float> quiet (512, 0.0f), quietR = quiet;
                rig.run (quiet, quietR);
                inputPeak *= 0.9f;
            }
            EXPECT_EQ (rig.display->inputPeak.load(), inputPeak) << what;
            EXPECT_LT (rig.display->outputPeak.load(), 4.0f * std::pow (0.9f, 200.0f)) << what;
        }
    }
}

TEST (VarnEngineLifecycle, SilenceGivesSilenceInEveryEngineAndMode)
{
    for (const int engineType : { natural, smooth })
        for (const int mode : { VoiceMode::shift, VoiceMode::harmony, VoiceMode::octaver })
        {
            EngineRig rig;
            auto& s = rig.settings();
            s.engineType = engineType;
            s.mode = mode;
            s.pitchSemitones = 5.0f;
            s.formantSemitones = -3.0f;
            s.width = 0.7f;
            s.dry = 0.5f;
            std::vector<float> l (20000, 0.0f), r (20000, 0.0f);
            rig.run (l, r);
            for (size_t k = 0; k < l.size(); ++k)
                ASSERT_TRUE (l[k] == 0.0f && r[k] == 0.0f) << engineType << " " << mode << " " << k;
        }
}

TEST (VarnEngineLifecycle, APreparationReplaysIdentically)
{
    const auto tone = audio::harmonicTone (150.0, 44100.0, 15000);

    for (const int engineType : { natural, smooth })
    {
        EngineRig rig (44100.0);
        auto& s = rig.settings();
        s.engineType = engineType;
        s.pitchSemitones = -5.0f;
        s.dry = 0.2f;

        const auto first = rig.process (tone, tone);
        rig.engine->prepare (44100.0, 2, 512);
        const auto second = rig.process (tone, tone);
        EXPECT_EQ (first.first, second.first) << engineType;
        EXPECT_EQ (first.second, second.second) << engineType;
    }
}

TEST (VarnEngineGuards, SmoothPathRecoversFromANonFiniteBurst)
{
    // The shifting voice carries a NaN in its phases until it is reset; the guard's reset lets
    // the wet path come back about 2048 samples after the burst, with or without the low cut.
    // At 192 kHz the burst also waits out the 2474-sample delay ring, which repeats the reset.
    struct Row
    {
        double rate;
        int recoveredFrom, total;
    };

    for (const auto& row : { Row { 48000.0, 6300 + 5000, 36000 }, Row { 192000.0, 6300 + 12000, 60000 } })
        for (const float lowCutHz : { 20.0f, 100.0f })
        {
            const auto what = testing::Message() << row.rate << " Hz, low cut " << lowCutHz;
            EngineRig rig (row.rate);
            identitySettings (rig.settings(), smooth);
            rig.settings().pitchSemitones = 7.0f;
            rig.settings().lowCutHz = lowCutHz;

            auto input = audio::harmonicTone (220.0, row.rate, row.total);
            std::fill (input.begin() + 6000, input.begin() + 6300, std::numeric_limits<float>::quiet_NaN());
            const auto out = rig.process (input, input).first;

            const std::vector<float> recovered (out.begin() + row.recoveredFrom, out.end());
            EXPECT_TRUE (std::all_of (recovered.begin(), recovered.end(), [] (float x) { return std::isfinite (x); }))
                << what;
            EXPECT_GT (audio::rms (recovered), 0.1 * audio::rms (input.data(), 6000)) << what;
            const double f0 = audio::peakFrequency (recovered, row.rate, 150.0, 400.0);
            EXPECT_NEAR (audio::centsBetween (f0, 220.0 * std::pow (2.0, 7.0 / 12.0)), 0.0, 5.0) << what;
        }
}

TEST (VarnEngineModes, OctaverAfterWarmUpCarriesVoiceBAnOctaveUp)
{
    // From the first chunk after 3 x 2048 samples, each side is 0.75 x (octave down) + 0.5 x (octave up).
    const auto tone = audio::sine (220.0, 48000.0, 20480, 0.3f);

    for (const int engineType : { natural, smooth })
    {
        EngineRig octaver, down, up;
        for (auto* rig : { &octaver, &down, &up })
            identitySettings (rig->settings(), engineType);
        octaver.settings().mode = VoiceMode::octaver;
        down.settings().pitchSemitones = -12.0f;
        up.settings().pitchSemitones = 12.0f;

        const auto [octL, octR] = octaver.process (tone, tone);
        const auto downL = down.process (tone, tone).first;
        const auto upL = up.process (tone, tone).first;

        for (size_t k = 6144; k < tone.size(); ++k)
        {
            ASSERT_NEAR (octL[k], 0.75f * downL[k] + 0.5f * upL[k], 1.0e-6f) << engineType << " " << k;
            ASSERT_EQ (octL[k], octR[k]);
        }
    }

    // And the smooth voice B is really an octave up.
    EngineRig up;
    identitySettings (up.settings(), smooth);
    up.settings().pitchSemitones = 12.0f;
    const auto upL = up.process (tone, tone).first;
    const std::vector<float> settled (upL.end() - 12000, upL.end());
    EXPECT_NEAR (audio::centsBetween (audio::peakFrequency (settled, 48000.0, 200.0, 700.0), 440.0), 0.0, 3.0);
}

TEST (VarnEngineModes, WidthDetunesTheSidesOnceVoiceBHasWarmedUp)
{
    // Full width: left at +12 cents, right at -12 cents. With 0.002 voice B runs but carries voice A
    // for its first 3 x 2048 samples, then its own signal.
    const auto tone = audio::sine (440.0, 48000.0, 48000, 0.3f);

    EngineRig wide;
    identitySettings (wide.settings(), smooth);
    wide.settings().width = 1.0f;
    const auto [l, r] = wide.process (tone, tone);
    const std::vector<float> tailL (l.begin() + 12000, l.end()), tailR (r.begin() + 12000, r.end());
    EXPECT_NEAR (audio::centsBetween (audio::peakFrequency (tailL, 48000.0, 400.0, 480.0), 440.0), 12.0, 1.5);
    EXPECT_NEAR (audio::centsBetween (audio::peakFrequency (tailR, 48000.0, 400.0, 480.0), 440.0), -12.0, 1.5);

    for (const int engineType : { natural, smooth })
    {
        EngineRig narrow;
        identitySettings (narrow.settings(), engineType);
        narrow.settings().pitchSemitones = 3.0f;
        narrow.settings().width = 0.002f;
        const auto harmonic = audio::harmonicTone (180.0, 48000.0, 12288);
        const auto [nl, nr] = narrow.process (harmonic, harmonic);

        EXPECT_TRUE (std::equal (nl.begin(), nl.begin() + 6144, nr.begin())) << engineType;
        EXPECT_FALSE (std::equal (nl.begin() + 6144, nl.end(), nr.begin() + 6144)) << engineType;
    }
}

TEST (VarnEngineModes, MonoOutputIsTheMeanOfTheTwoSides)
{
    // In OCTAVER with width the sides differ; a mono call reads its one channel as both dry sides
    // and writes the mean of the two output sides.
    const auto tone = audio::harmonicTone (200.0, 48000.0, 16000);

    for (const int engineType : { natural, smooth })
    {
        const auto setUp = [engineType] (EngineRig& rig) {
            identitySettings (rig.settings(), engineType);
            rig.settings().mode = VoiceMode::octaver;
            rig.settings().width = 0.8f;
            rig.settings().dry = 0.3f;
        };

        EngineRig stereo, mono;
        setUp (stereo);
        setUp (mono);
        const auto [l, r] = stereo.process (tone, tone);
        auto m = tone;
        mono.runMono (m);

        ASSERT_NE (l, r);
        for (size_t k = 0; k < m.size(); ++k)
            ASSERT_EQ (m[k], (l[k] + r[k]) * 0.5f) << engineType << " " << k;
    }
}

TEST (VarnEngineModes, AnEngineChangeStartsTheChosenVoicesFromSilence)
{
    const auto tone = audio::harmonicTone (220.0, 48000.0, 20480);
    EngineRig rig;
    identitySettings (rig.settings(), smooth);
    rig.settings().pitchSemitones = 4.0f;

    std::vector<float> l (tone.begin(), tone.begin() + 10240), r = l;
    rig.run (l, r);
    ASSERT_GT (audio::rms (l.data() + 8192, 2048), 0.01);

    rig.settings().engineType = natural;
    std::vector<float> l2 (tone.begin() + 10240, tone.begin() + 15360), r2 = l2;
    rig.run (l2, r2);

    // Back on SMOOTH, the smooth voices were reset: what their output rings held never comes out;
    // until the first new frame (256 samples in) they are silent.
    rig.settings().engineType = smooth;
    std::vector<float> l3 (tone.begin() + 15360, tone.end()), r3 = l3;
    rig.run (l3, r3);
    for (size_t k = 0; k < 256; ++k)
        ASSERT_EQ (l3[k], 0.0f) << k;
    EXPECT_GT (audio::rms (l3.data() + 3072, 2048), 0.01);
}

TEST (VarnEngineModes, ReturningToNaturalPlaysNothingOfWhatItPlayedBefore)
{
    // NATURAL plays a tone, SMOOTH runs on silence for a second, NATURAL comes back on silence:
    // the natural voices' delay rings must not replay the tone's last samples. Robot switches the
    // path as well while SMOOTH is selected.
    struct Row
    {
        const char* what;
        int engineOnNatural, engineOnSmooth;
        bool robotOnNatural, robotOnSmooth;
    };

    // As the processor runs the engine; otherwise the low cut's state would linger in denormals.
    const juce::ScopedNoDenormals noDenormals;

    for (const double rate : { 44100.0, 48000.0 })
    {
        for (const auto& row : { Row { "engine", EngineType::natural, EngineType::smooth, false, false },
                                 Row { "robot", EngineType::smooth, EngineType::smooth, true, false } })
        {
            EngineRig rig (rate);
            auto& s = rig.settings();
            const auto choose = [&] (bool onNatural) {
                s.engineType = onNatural ? row.engineOnNatural : row.engineOnSmooth;
                s.robot = onNatural ? row.robotOnNatural : row.robotOnSmooth;
            };

            choose (true);
            auto tone = audio::harmonicTone (220.0, rate, (int) rate);
            auto toneR = tone;
            rig.run (tone, toneR);
            ASSERT_GT (audio::rms (tone.data() + (int) rate / 2, (int) rate / 2), 0.1) << row.what;

            choose (false);
            std::vector<float> quiet ((size_t) rate, 0.0f), quietR = quiet;
            rig.run (quiet, quietR);

            choose (true);
            std::vector<float> back ((size_t) rate / 2, 0.0f), backR = back;
            rig.run (back, backR);

            // The index of the first sample that is not silent, the length when there is none.
            const auto firstSound = [] (const std::vector<float>& v) {
                return std::find_if (v.begin(), v.end(), [] (float x) { return x != 0.0f; }) - v.begin();
            };
            EXPECT_EQ (firstSound (back), (std::ptrdiff_t) back.size()) << row.what << " " << rate;
            EXPECT_EQ (firstSound (backR), (std::ptrdiff_t) backR.size()) << row.what << " " << rate;
        }
    }
}

TEST (VarnEngineGains, OutputGainRampsFor30MillisecondsToItsDecibelValue)
{
    EngineRig rig;
    dryOnlySettings (rig.settings());

    auto left = audio::whiteNoise (12288, 0.5f, 31);
    auto outL = left, outR = left;
    std::vector<float> firstL (outL.begin(), outL.begin() + 4096), firstR = firstL;
    rig.run (firstL, firstR);

    rig.settings().outputDb = -6.0f;
    std::vector<float> restL (outL.begin() + 4096, outL.end()), restR = restL;
    rig.run (restL, restR);

    // 1440 steps at 48 kHz: the 1440th sample after the change carries the new gain exactly.
    const float g = std::pow (10.0f, 0.05f * -6.0f);
    const auto dryAt = [&] (size_t k) { return left[4096 + k - 2048]; };
    EXPECT_NE (restL[1438], dryAt (1438) * g);
    for (size_t k = 1439; k < restL.size(); ++k)
        ASSERT_EQ (restL[k], dryAt (k) * g) << k;

    rig.settings().outputDb = -100.0f;
    std::vector<float> silentL (4096, 0.25f), silentR = silentL;
    rig.run (silentL, silentR);
    EXPECT_EQ (silentL.back(), 0.0f);
}

TEST (VarnEngineLowCut, IsASecondOrderButterworthHighPassAtTheSetFrequency)
{
    // At its corner a Q of 0.7071 passes 0.7071 of the level; an octave below, about a quarter.
    for (const float corner : { 100.0f, 300.0f })
    {
        const auto measure = [corner] (double frequency) {
            EngineRig rig;
            identitySettings (rig.settings(), smooth);
            rig.settings().lowCutHz = corner;
            const auto input = audio::sine (frequency, 48000.0, 48000, 0.3f);
            const auto out = rig.process (input, input).first;
            return audio::rms (out.data() + 24000, 24000) / audio::rms (input);
        };

        EXPECT_NEAR (measure (corner), 0.7071, 0.02) << corner;
        EXPECT_NEAR (measure (corner * 0.5), 0.2425, 0.02) << corner;
    }
}
