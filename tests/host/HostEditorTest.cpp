// The hosted VST3's editor in a window (run under xvfb-run), while another thread runs audio.
#include "HostFixture.h"
#include "common/TemporaryHome.h"
#include "common/X11Errors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
/** Feeds the plug-in a harmonic tone in 512-sample blocks, in real time, until stopped. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& pluginToUse)
        : plugin (pluginToUse),
          thread ([this] { run(); })
    {
    }
    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    int blocksProcessed() const { return blocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (running)
        {
            for (int k = 0; k < 512; ++k)
            {
                float s = 0.0f;
                for (int h = 1; h <= 6; ++h)
                    s += 0.2f / (float) h * (float) std::sin (phase * h);
                phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0;
                buffer.setSample (0, k, s);
                buffer.setSample (1, k, s);
            }
            plugin.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
} // namespace

TEST (HostedVst3Editor, OpensTicksClosesAndOpensAgainWhileAudioRuns)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display";
    ASSERT_TRUE (ignoreX11Errors());

    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 512);

    const auto sizeFile = TemporaryHome::folder().getChildFile ("Documents/QORVIST/ZEB/window_ZEB-VARN.txt");
    sizeFile.deleteFile();

    {
        AudioThread audio (*plugin);

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE (round);
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (plugin->getActiveEditor(), editor.get());

            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            HostedPlugin::pump (1000);

            if (round == 0)
            {
                // The plug-in's own editor has sized the host's window at its design size.
                EXPECT_EQ (editor->getWidth(), 1100);
                EXPECT_EQ (editor->getHeight(), 700);

                // Its tick writes a new width 30 ticks after the resize: proof that it ticks.
                // About 1 s at 33 ms a tick; a loaded machine may tick slower, so wait up to 10 s.
                editor->setSize (880, 560);
                for (int waited = 0; waited < 10000 && sizeFile.loadFileAsString() != "880"; waited += 100)
                    HostedPlugin::pump (100);
                EXPECT_EQ (sizeFile.loadFileAsString(), "880");
            }
            else
            {
                EXPECT_EQ (editor->getWidth(), 880); // reopened at the remembered width
                EXPECT_EQ (editor->getHeight(), 560);
            }

            editor.reset();
            EXPECT_EQ (plugin->getActiveEditor(), nullptr);
            HostedPlugin::pump (100);
        }

        EXPECT_GT (audio.blocksProcessed(), 100);
    }

    plugin->releaseResources();
}
