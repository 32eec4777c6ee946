#include "HostFixture.h"
#include "common/Onset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A host shifts every track by the latency a plug-in reports: each engine's voice must land
// there at every rate, or it plays ahead of the dry signal and of the other tracks.
TEST (HostedVst3, BothEnginesLandOnTheReportedLatencyAtEveryRate)
{
    struct Row
    {
        double rate;
        int latency;
    };

    const Row rows[] = { { 44100.0, 2048 }, { 48000.0, 2048 },  { 88200.0, 2080 },
                         { 96000.0, 2263 }, { 176400.0, 4155 }, { 192000.0, 4522 } };

    for (const auto& row : rows)
    {
        const int silence = (int) (0.25 * row.rate), total = silence + (int) (0.5 * row.rate);
        std::vector<float> tone ((size_t) total, 0.0f);
        for (int k = silence; k < total; ++k)
            tone[(size_t) k] =
                0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (k - silence) / row.rate);

        for (const float engine : { 0.0f, 1.0f }) // NATURAL, SMOOTH
        {
            const auto what = juce::String (row.rate) + " Hz, engine " + juce::String (engine);

            auto plugin = HostedPlugin::create (row.rate, 512);
            ASSERT_NE (plugin, nullptr);
            plugin->setRateAndBufferSizeDetails (row.rate, 512);
            plugin->prepareToPlay (row.rate, 512);
            HostedPlugin::pump();
            ASSERT_EQ (plugin->getLatencySamples(), row.latency) << what;

            auto* engineParameter = HostedPlugin::find (*plugin, "Engine");
            ASSERT_NE (engineParameter, nullptr);
            engineParameter->setValueNotifyingHost (engine);

            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            std::vector<float> y;

            for (int start = 0; start + 512 <= total; start += 512)
            {
                buffer.copyFrom (0, 0, tone.data() + start, 512);
                buffer.copyFrom (1, 0, tone.data() + start, 512);
                plugin->processBlock (buffer, midi);
                y.insert (y.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
            }

            const auto windowRms = [&y] (size_t from, size_t length) {
                double sum = 0.0;
                for (size_t k = from; k < from + length; ++k)
                    sum += (double) y[k] * y[k];
                return std::sqrt (sum / (double) length);
            };

            // Where the 64-sample RMS first reaches half its settled value: SMOOTH spreads the
            // start of a tone over its frame, both ways.
            const auto settledFrom = (size_t) (silence + row.latency) + (size_t) (0.1 * row.rate);
            const double settledRms = windowRms (settledFrom, y.size() - settledFrom);
            ASSERT_GT (settledRms, 0.1) << what;

            const double arrival = audio::halfLevelOnset (y, settledRms) - (double) silence;
            EXPECT_NEAR (arrival, (double) row.latency, 100.0) << what;

            plugin->releaseResources();
        }
    }
}
