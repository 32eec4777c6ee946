#pragma once

#include "engine/DisplayBuffer.h"
#include "engine/NaturalVoice.h"
#include "engine/SmoothVoice.h"
#include "engine/VoiceParams.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <vector>

/** Choice indices of the "mode" parameter, as the engine receives them. */
namespace VoiceMode
{
inline constexpr int32_t shift = 0;
inline constexpr int32_t harmony = 1;
inline constexpr int32_t octaver = 2;
} // namespace VoiceMode

/** Choice indices of the "engine" parameter. */
namespace EngineType
{
inline constexpr int32_t natural = 0;
inline constexpr int32_t smooth = 1;
} // namespace EngineType

/** The per-block settings the processor copies into the engine, in real units. */
struct EngineSettings
{
    float pitchSemitones = 0.0f; // whole semitones
    float fineCents = 0.0f;
    float formantSemitones = 0.0f;
    float glideMs = 40.0f;
    float width = 0.0f; // 0 to 1
    float dry = 0.0f;   // 0 to 1
    float wet = 1.0f;   // 0 to 1
    float outputDb = 0.0f;
    float lowCutHz = 100.0f;
    int32_t engineType = EngineType::natural;
    int32_t mode = VoiceMode::shift;
    bool linkFormant = false;
    bool robot = false;
};

/** The signal path: two voices of each kind, the latency-aligned dry path, the wet low cut, the
    gain ramps, the output clamp and the display feed. Processes chunks of up to 512 samples in
    place, on the caller's thread, without locks.
*/
class VarnEngine
{
public:
    static constexpr int maxChunk = 512;

    /** A low cut at or below this frequency (Hz) is off: the wet path skips the filter. */
    static constexpr float lowCutOffHz = 21.0f;

    VarnEngine();

    /** Sizes and clears everything for the rate. Allocates; never runs while process runs. */
    void prepare (double sampleRate, int numChannels, int maxBlockSize);

    /** One chunk in place: numChannels is 1 or 2, numSamples is 1 to maxChunk. */
    void process (float* const* channels, int numChannels, int numSamples, DisplayBuffer& display) noexcept;

    VoiceParams makeVoiceParams (double semitones) const noexcept;

    /** Chunks of voice output that held an infinite or NaN sample since the last prepare, each
        side counted; the guard threw them away. A read-only diagnostic. */
    uint32_t nonFiniteVoiceChunks() const noexcept { return nonFiniteChunkCount; }

    NaturalVoice voiceA, voiceB;
    SmoothVoice smoothA, smoothB;

    EngineSettings settings;

    int32_t latencySamples = 0; // dry and wet paths, reported to the host

private:
    struct StereoSample
    {
        float left, right;
    };

    void glideTowardsTargets (int numSamples) noexcept;
    float mixMonoInput (const float* ch0, const float* ch1, int numSamples) noexcept; // returns the peak
    void restartVoices (bool smooth) noexcept;
    void runSmoothVoices (int numSamples, bool runB) noexcept;
    void runNaturalVoices (int numSamples, bool runB) noexcept;
    void delayVoices (int numSamples, int32_t delay) noexcept;
    bool applyLowCut (int numSamples) noexcept; // returns whether the filters ran
    bool rejectRunawayChunk (const float* samples, int numSamples, bool smooth, bool lowCutRuns,
                             juce::dsp::IIR::Filter<float>& lowCut, SmoothVoice& smoothVoice,
                             NaturalVoice& naturalVoice) noexcept;
    void guardVoiceA (int numSamples, bool smooth, bool lowCutRuns) noexcept;
    void guardAndWarmUpVoiceB (int numSamples, bool smooth, bool runB, bool lowCutRuns) noexcept;
    StereoSample delayDry (float* dryL, float* dryR, float xL, float xR) noexcept;
    static StereoSample mixSample (StereoSample wet, StereoSample dry, float gWet, float gDry, float gOut) noexcept;
    float mixIntoChannels (float* ch0, float* ch1, int numSamples, DisplayBuffer& display) noexcept; // returns the peak

    static bool chunkIsBad (const float* samples, int numSamples) noexcept;
    static bool allFinite (const float* samples, int numSamples) noexcept;

    juce::dsp::IIR::Filter<float> lowCutA, lowCutB;
    // Shared by both low-cut filters and rewritten in place, so a frequency change allocates nothing.
    juce::dsp::IIR::Coefficients<float>::Ptr lowCutCoefficients;

    std::vector<float> voiceDelayA, voiceDelayB;
    int32_t voiceDelaySamples = 0;  // NATURAL's delay of the rings
    int32_t smoothDelaySamples = 0; // SMOOTH's, above the smooth voice's own 2048 samples
    int32_t voiceDelaySize = 1;
    int32_t voiceDelayWrite = 0;

    float lastLowCutHz = -1.0f;
    bool smoothActive = false;

    double sampleRate = 48000.0;
    double glideA = 0.0, glideB = 0.0;
    bool firstChunk = true;

    int32_t dryDelaySize = 0;
    int32_t dryDelayWrite = 0;
    int32_t voiceBRunSamples = 0;
    uint32_t nonFiniteChunkCount = 0;

    std::vector<float> monoInput, bufferA, bufferB;
    juce::AudioBuffer<float> dryDelay;

    juce::LinearSmoothedValue<float> outputGain { 1.0f };
    juce::LinearSmoothedValue<float> dryGain { 0.0f };
    juce::LinearSmoothedValue<float> wetGain { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnEngine)
};
