/*
 * Plays a test tone through the plug-in's VST3 interfaces as different hosts would and judges the
 * audio that comes back. Each row of `cases` goes to run(), which loads the plug-in, requests an
 * arrangement, activates the buses and feeds the tone through a HostSide block by block. The
 * collected channels return in a Run, where voiceFault() and silent() decide whether each holds
 * the shifted voice or exact silence. Output buffers are filled with noise before each process
 * call, so samples the plug-in fails to write show up. The request comes before activation, except
 * where a quirk repeats it later.
 */
#include "RawVst3Host.h"
#include "common/Onset.h"

#include <pluginterfaces/vst/vstspeaker.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace Steinberg;
namespace SpeakerArr = Vst::SpeakerArr;

namespace
{
constexpr double rate = 48000.0;
// 94 blocks of 512 make 48128 samples, about one second. The onset at 4800 lies 192 samples into
// block 9, so the tone does not start on a block boundary.
constexpr int blockSize = 512, blocks = 94, onset = 4800, total = blocks * blockSize;
// Seven semitones above 220 Hz, about 329.63 Hz. It has to agree with the pitch value that run()
// sends.
const double shifted = 220.0 * std::pow (2.0, 7.0 / 12.0);
const double pi = std::acos (-1.0);

/** What the host does on top of the plain sequence. */
enum class Quirk
{
    none,
    zeroSampleBlocks,              // a 0-sample block before every block
    arrangementWhileActive,        // asks for mono/mono in the middle of processing
    arrangementBetweenActivations, // plays a loud tone, deactivates, asks for stereo/mono, reactivates
    inactiveInput,                 // deactivates the input bus and sends null channel pointers on it
    inactiveOutput,                // the same on the output bus
};

struct HostCase
{
    const char* name;
    Vst::SpeakerArrangement requestIn, requestOut;
    bool sendsWhatItReads; // otherwise sends sendIn / sendOut channels whatever the arrangement
    // Unused when sendsWhatItReads is set, hence the zeros in that row.
    int sendIn, sendOut;
    Quirk quirk;
    bool voiceOnFirstOutput; // false: each output may also be silence, for input no layout matches
};

const HostCase cases[] = {
    { "Ardour strict I/O: asks stereo/mono, sends 2/2", SpeakerArr::kStereo, SpeakerArr::kMono, false, 2, 2,
      Quirk::none, true },
    { "stereo/stereo, sends 2/2", SpeakerArr::kStereo, SpeakerArr::kStereo, false, 2, 2, Quirk::none, true },
    { "mono/stereo, sends 1/2", SpeakerArr::kMono, SpeakerArr::kStereo, false, 1, 2, Quirk::none, true },
    { "asks mono/mono, sends what it reads back", SpeakerArr::kMono, SpeakerArr::kMono, true, 0, 0, Quirk::none, true },
    { "0-sample blocks in between", SpeakerArr::kStereo, SpeakerArr::kStereo, false, 2, 2, Quirk::zeroSampleBlocks,
      true },
    { "asks for mono/mono while active", SpeakerArr::kStereo, SpeakerArr::kStereo, false, 2, 2,
      Quirk::arrangementWhileActive, true },
    { "asks stereo/mono between two activations", SpeakerArr::kStereo, SpeakerArr::kStereo, false, 2, 2,
      Quirk::arrangementBetweenActivations, true },
    { "fewer channels than the layout: 1/1 on stereo", SpeakerArr::kStereo, SpeakerArr::kStereo, false, 1, 1,
      Quirk::none, false },
    { "more channels than the layout: 3/3 on stereo", SpeakerArr::kStereo, SpeakerArr::kStereo, false, 3, 3,
      Quirk::none, false },
    { "two inputs on a mono input", SpeakerArr::kMono, SpeakerArr::kStereo, false, 2, 2, Quirk::none, false },
    { "inactive input bus with null pointers", SpeakerArr::kStereo, SpeakerArr::kStereo, false, 2, 2,
      Quirk::inactiveInput, false },
    { "inactive output bus with null pointers", SpeakerArr::kStereo, SpeakerArr::kStereo, false, 2, 2,
      Quirk::inactiveOutput, false },
};

// Each speaker is one bit, and every pass clears the lowest bit set: stereo goes 0b11, 0b10, 0 and
// gives 2. An empty arrangement gives 0.
int channelCount (Vst::SpeakerArrangement arrangement)
{
    int n = 0;
    for (; arrangement != 0; arrangement &= arrangement - 1)
        ++n;
    return n;
}

std::vector<float> toneAfterSilence()
{
    std::vector<float> tone ((size_t) total, 0.0f);
    // The phase counts from the onset, so the sine starts at zero and rises without a step.
    for (int k = onset; k < total; ++k)
        tone[(size_t) k] = 0.5f * (float) std::sin (2.0 * pi * 220.0 * (k - onset) / rate);
    return tone;
}

// Correlates the signal with a cosine and a sine at one frequency, which makes the result
// independent of phase. Dividing by n squared makes it independent of length: a sine of amplitude
// A at that frequency gives about A * A / 4, so 0.5 gives about 0.0625.
double powerAt (const float* x, size_t n, double frequency)
{
    double re = 0.0, im = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        re += x[k] * std::cos (2.0 * pi * frequency * (double) k / rate);
        im += x[k] * std::sin (2.0 * pi * frequency * (double) k / rate);
    }
    return (re * re + im * im) / (double) (n * n);
}

double rms (const float* x, size_t n)
{
    double sum = 0.0;
    for (size_t k = 0; k < n; ++k)
        sum += (double) x[k] * x[k];
    return std::sqrt (sum / (double) n);
}

/** Empty when the channel carries the tone a fifth up, starting where the latency puts it;
    otherwise what is wrong with it. */
std::string voiceFault (const std::vector<float>& y, int latency)
{
    // The second half starts at sample 24064, well after the tone is due at 4800 + 2048 = 6848, so
    // only the settled voice is measured.
    const size_t half = y.size() / 2;
    const double settled = rms (y.data() + half, y.size() - half);
    // Written as a negated comparison so that NaN is a fault too; an empty channel ends here,
    // since its RMS is 0 / 0.
    if (! (settled > 0.05))
        return "no voice (settled RMS " + std::to_string (settled) + ")";

    const double up = powerAt (y.data() + half, y.size() - half, shifted);
    const double dry = powerAt (y.data() + half, y.size() - half, 220.0);
    // The shifted tone must be more than 20 dB above what is left at the input's pitch.
    if (! (up > 100.0 * dry))
        return "not a fifth up (power at 329.6 Hz " + std::to_string (up) + ", at 220 Hz " + std::to_string (dry) + ")";

    // Signed: negative means early. With a latency of 2048, onsets from 6720 to 6976 pass.
    const double error = audio::halfLevelOnset (y, settled) - (double) (onset + latency);
    if (std::abs (error) > 128.0)
        return "onset " + std::to_string (error) + " samples from the reported latency " + std::to_string (latency);

    return {};
}

// Compares exactly, with no tolerance, so even a faint residue counts as sound.
bool silent (const std::vector<float>& y)
{
    return std::all_of (y.begin(), y.end(), [] (float v) { return v == 0.0f; });
}

/** What the host left in its output buffers before each call: no plug-in writes this. */
void fillWithLeftovers (std::vector<std::vector<float>>& outputs, uint32_t& seed)
{
    for (auto& channel : outputs)
        for (auto& v : channel)
        {
            // The generator wraps modulo 2^32. Its top 24 bits, which a float holds exactly, are
            // scaled to the range -0.3 to 0.3. The caller's seed advances, so the noise differs
            // from block to block but repeats from run to run.
            seed = seed * 1664525u + 1013904223u;
            v = 0.3f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }
}

struct Run
{
    std::vector<std::vector<float>> outputs; // what the host received, per output channel
    // Stays -1 when run() gives up before activating the plug-in, which the test's check for 2048
    // then catches.
    int latency = -1;
    int failedCalls = 0;
};

// Owns the channel buffers and makes the processing calls, counting those that do not return
// kResultOk. It keeps only a reference to the plug-in, which must outlive it. Call activate()
// before block(), and pass at most blockSize samples.
class HostSide
{
public:
    HostSide (rawvst3::Plugin& p, int ins, int outs)
        : plugin (p),
          in ((size_t) ins),
          out ((size_t) outs)
    {
        for (auto& c : in)
            c.assign (blockSize, 0.0f);
        for (auto& c : out)
            c.assign (blockSize, 0.0f);
    }

    void activate()
    {
        // VST3 wants the setup while the component is inactive, so it comes before setActive;
        // deactivate() undoes the other two calls in reverse.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, rate };
        calls (plugin.processor->setupProcessing (setup));
        calls (plugin.component->setActive (true));
        calls (plugin.processor->setProcessing (true));
    }

    void deactivate()
    {
        plugin.processor->setProcessing (false);
        plugin.component->setActive (false);
    }

    /** One block of `tone` from `start` on the first input (the others silent), pitch set with it. */
    void block (const std::vector<float>& tone, int start, int numSamples, bool nullInputs, bool nullOutputs,
                Vst::IParameterChanges* changes)
    {
        for (size_t ch = 0; ch < in.size(); ++ch)
            for (int k = 0; k < numSamples; ++k)
                in[ch][(size_t) k] = ch == 0 ? tone[(size_t) (start + k)] : 0.0f;
        // Fills whole buffers, even for a 0-sample block.
        fillWithLeftovers (out, seed);

        std::vector<float*> inPointers, outPointers;
        // Null pointers replace the channels, but numChannels below keeps its count, so the
        // plug-in sees a bus with channels and no memory behind them.
        for (auto& c : in)
            inPointers.push_back (nullInputs ? nullptr : c.data());
        for (auto& c : out)
            outPointers.push_back (nullOutputs ? nullptr : c.data());

        // Zeroed silence flags mean that no input channel is announced as silent, even when it is.
        Vst::AudioBusBuffers inBus {}, outBus {};
        inBus.numChannels = (int32) in.size();
        inBus.channelBuffers32 = inPointers.data();
        outBus.numChannels = (int32) out.size();
        outBus.channelBuffers32 = outPointers.data();

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = changes;
        calls (plugin.processor->process (data));
    }

    rawvst3::Plugin& plugin;
    std::vector<std::vector<float>> in, out;
    uint32_t seed = 1;
    int failedCalls = 0;

private:
    void calls (tresult result)
    {
        if (result != kResultOk)
            ++failedCalls;
    }
};

Run run (const HostCase& c)
{
    Run result;
    rawvst3::Plugin plugin;
    if (! plugin.valid())
        return result;

    const auto pitchId = plugin.parameterId ("Pitch");
    if (pitchId < 0)
        return result;

    rawvst3::ParameterChanges pitch;
    // Parameter changes carry normalised values: +7 semitones on a scale from -24 to 24 is 31 /
    // 48, about 0.646.
    pitch.queues.emplace_back ((Vst::ParamID) pitchId, (7.0 + 24.0) / 48.0);

    // The result is ignored, as Ardour ignores it.
    auto requestIn = c.requestIn, requestOut = c.requestOut;
    plugin.processor->setBusArrangements (&requestIn, 1, &requestOut, 1);

    int ins = c.sendIn, outs = c.sendOut;
    if (c.sendsWhatItReads)
    {
        // Starting from 0 means an arrangement the plug-in does not fill in counts as no channels.
        Vst::SpeakerArrangement readIn = 0, readOut = 0;
        plugin.processor->getBusArrangement (Vst::kInput, 0, readIn);
        plugin.processor->getBusArrangement (Vst::kOutput, 0, readOut);
        ins = channelCount (readIn);
        outs = channelCount (readOut);
    }

    // A bus carries audio only once the host activates it.
    plugin.component->activateBus (Vst::kAudio, Vst::kInput, 0, c.quirk != Quirk::inactiveInput);
    plugin.component->activateBus (Vst::kAudio, Vst::kOutput, 0, c.quirk != Quirk::inactiveOutput);

    HostSide host (plugin, ins, outs);
    const auto tone = toneAfterSilence();

    if (c.quirk == Quirk::arrangementBetweenActivations)
    {
        // Loud audio all through, for the next activation to forget.
        std::vector<float> loud ((size_t) total);
        for (int k = 0; k < total; ++k)
            loud[(size_t) k] = 0.8f * (float) std::sin (2.0 * pi * 180.0 * k / rate);
        host.activate();
        // 20 blocks are 10240 samples at a pitch and level unlike the test tone's. The pitch
        // change is sent here and again after reactivation.
        for (int b = 0; b < 20; ++b)
            host.block (loud, b * blockSize, blockSize, false, false, b == 0 ? &pitch : nullptr);
        host.deactivate();

        // Only the request changes; the host keeps sending the channel counts it was built with.
        auto ardourIn = SpeakerArr::kStereo, ardourOut = SpeakerArr::kMono;
        plugin.processor->setBusArrangements (&ardourIn, 1, &ardourOut, 1);
    }

    host.activate();
    // Read after activation, and so after any arrangement requested between activations.
    result.latency = (int) plugin.processor->getLatencySamples();
    if (c.quirk != Quirk::inactiveOutput)
        result.outputs.assign ((size_t) outs, {});

    for (int b = 0; b < blocks; ++b)
    {
        // Has the same start as the full block that follows, so the tone does not advance, and
        // nothing is collected from it.
        if (c.quirk == Quirk::zeroSampleBlocks)
            host.block (tone, b * blockSize, 0, false, false, nullptr);

        // Block 31 starts at sample 15872, when the voice should already sound, and before the
        // half that voiceFault() measures, so the voice has to survive the request.
        if (c.quirk == Quirk::arrangementWhileActive && b == blocks / 3)
        {
            auto monoIn = SpeakerArr::kMono, monoOut = SpeakerArr::kMono;
            plugin.processor->setBusArrangements (&monoIn, 1, &monoOut, 1);
        }

        // The pitch goes out with the first block only; the plug-in has to hold it for the rest.
        host.block (tone, b * blockSize, blockSize, c.quirk == Quirk::inactiveInput, c.quirk == Quirk::inactiveOutput,
                    b == 0 ? &pitch : nullptr);

        if (c.quirk != Quirk::inactiveOutput)
            for (size_t ch = 0; ch < host.out.size(); ++ch)
                result.outputs[ch].insert (result.outputs[ch].end(), host.out[ch].begin(), host.out[ch].end());
    }

    host.deactivate();
    result.failedCalls = host.failedCalls;
    return result;
}
} // namespace

TEST (RawVst3, LoadsTheBundleAndFindsThePitchParameter)
{
    ASSERT_NE (rawvst3::factory(), nullptr) << VARN_VST3_BUNDLE;
    rawvst3::Plugin plugin;
    ASSERT_TRUE (plugin.valid());
    EXPECT_GE (plugin.parameterId ("Pitch"), 0);
}

// Each host's calls in turn, a tone on the first input shifted up a fifth: the first output
// carries the voice, aligned to the reported latency; no output carries anything else.
TEST (RawVst3, EachHostsCallsGiveTheVoiceOrSilenceNeverLeftovers)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = run (c);
        // A failed ASSERT leaves the whole test, so later cases are not run.
        ASSERT_EQ (r.latency, 2048);
        EXPECT_EQ (r.failedCalls, 0);

        // With its output bus off there is nothing to read: every call answered, and no crash.
        if (c.quirk == Quirk::inactiveOutput)
            continue;

        ASSERT_FALSE (r.outputs.empty());
        if (c.sendsWhatItReads)
        {
            // The case asked for mono/mono, yet two outputs are expected: the host must follow
            // what it reads, not what it requested.
            EXPECT_EQ (r.outputs.size(), 2u) << "the arrangement read back has a mono output";
        }
        for (size_t ch = 0; ch < r.outputs.size(); ++ch)
        {
            const auto& y = r.outputs[ch];
            ASSERT_EQ (y.size(), (size_t) total);
            const auto fault = voiceFault (y, r.latency);

            // Where a voice is required, silence is a fault too. Elsewhere an output may hold the
            // voice or exact zeros, so leftover noise fails in both branches.
            if (ch == 0 && c.voiceOnFirstOutput)
                EXPECT_EQ (fault, "") << "output " << ch;
            else
                EXPECT_TRUE (fault.empty() || silent (y)) << "output " << ch << ": " << fault;
        }
    }
}
