// The editor's tick and paint read the display rings, the peaks and the parameters while the
// audio thread writes them, and a host automates parameters from that thread. Run under
// ThreadSanitizer by `make tsan`.
#include "EditorFixture.h"
#include "MessageLoop.h"
#include "editor/VarnEditor.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
struct CountingEditor : VarnEditor
{
    using VarnEditor::VarnEditor;

    void onTimerTick() override
    {
        VarnEditor::onTimerTick();
        ++ticks;
    }

    int ticks = 0;
};
} // namespace

TEST (EditorConcurrency, EditorTicksAndPaintsWhileTheAudioThreadProcessesAndAutomates)
{
    VarnProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    // Not on the desktop: its own timer ticks through the message loop below, and the loop
    // paints it whole.
    CountingEditor editor (processor);
    auto& content = *editor.getContent();

    auto* character = processor.parameters.getParameter (ParameterIds::character);
    auto* pitch = processor.parameters.getParameter (ParameterIds::pitch);
    auto* mode = processor.parameters.getParameter (ParameterIds::mode);
    auto* link = processor.parameters.getParameter (ParameterIds::link);

    std::atomic<bool> audioRunning { true };
    std::atomic<int> blocks { 0 };
    int badSamples = 0;

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; audioRunning.load(); ++b)
        {
            // A host's automation arrives on the audio thread, before the block it applies to.
            if (b % 8 == 0)
            {
                const int step = b / 8;
                character->setValueNotifyingHost (character->convertTo0to1 ((float) (step % 9)));
                pitch->setValueNotifyingHost (pitch->convertTo0to1 ((float) (step % 25 - 12)));
                mode->setValueNotifyingHost (mode->convertTo0to1 ((float) (step % 3)));
                link->setValueNotifyingHost ((float) (step % 2));
            }

            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < 512; ++k)
                    buffer.setSample (ch, k, 0.5f * std::sin (0.0575f * (float) (b * 512 + k)));

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < 512; ++k)
                    badSamples += std::isfinite (buffer.getSample (ch, k)) ? 0 : 1;

            blocks.store (b + 1);
        }
    });

    // The message thread: timer ticks, the attachments' updates and a whole paint, for 1.5 s and
    // at least a few of each however slow a sanitizer makes them.
    int paints = 0;
    float loudestShown = -90.0f;
    bool ranOutOfTime = false;
    const auto start = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - start < 1500 || editor.ticks < 8 || paints < 8 || blocks.load() < 16)
    {
        if (juce::Time::getMillisecondCounter() - start > 60000)
        {
            ranOutOfTime = true;
            break;
        }

        pumpMessages (20);
        editortest::renderEditor (editor);
        ++paints;
        const auto& spectrum = content.display.outputSpectrum;
        loudestShown = std::max (loudestShown, *std::max_element (spectrum.begin(), spectrum.end()));
    }

    audioRunning.store (false);
    audio.join();

    EXPECT_FALSE (ranOutOfTime) << editor.ticks << " ticks, " << paints << " paints, " << blocks.load() << " blocks";
    EXPECT_EQ (badSamples, 0);
    EXPECT_GT (content.inputPeak, 0.0f);
    EXPECT_GT (loudestShown, -60.0f);

    // With the audio stopped, the next tick shows the last automated character.
    const auto last = juce::roundToInt (processor.parameters.getRawParameterValue (ParameterIds::character)->load());
    const auto ticksBefore = editor.ticks;
    pumpUntil ([&] { return editor.ticks > ticksBefore; });
    EXPECT_EQ (content.shownCharacter, last);
    for (int p = 0; p < content.charButtons.size(); ++p)
        EXPECT_EQ (content.charButtons[p]->active, p + 1 == last) << p;
}
