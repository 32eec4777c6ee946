// The editor's cost on the message thread: one tick (two spectrum analyses and the updates) and
// a full paint of the content at its design size, in each theme.
#include "editor/VarnEditor.h"
#include "kit/Theme.h"
#include "tests/editor/EditorFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
/** JUCE, a processor that has run a tone, and an open editor whose own timer is stopped.
    HOME points at a scratch folder so that the editor's settings files stay out of the user's. */
struct EditorBench
{
    EditorBench()
    {
        char pattern[] = "/tmp/varn-bench-XXXXXX";
        if (::mkdtemp (pattern) != nullptr)
        {
            home = juce::File (pattern);
            previousHome = std::getenv ("HOME");
            ::setenv ("HOME", pattern, 1);
        }

        editortest::runTone (processor, 24);
        editor = std::make_unique<VarnEditor> (processor);
        editor->stopTimer();
        for (int i = 0; i < 10; ++i)
            editor->onTimerTick();
    }

    ~EditorBench()
    {
        editor.reset();
        if (home != juce::File())
        {
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
            home.deleteRecursively();
        }
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File home;
    juce::String previousHome;
    VarnProcessor processor;
    std::unique_ptr<VarnEditor> editor;
};
} // namespace

static void BM_EditorTick (benchmark::State& state)
{
    EditorBench bench;
    for (auto _ : state)
        bench.editor->onTimerTick();
}
BENCHMARK (BM_EditorTick)->Unit (benchmark::kMicrosecond);

static void BM_EditorFullPaint (benchmark::State& state)
{
    const bool light = state.range (0) != 0;
    const auto previous = zeb::zeb_default::lightTheme.load();
    zeb::zeb_default::lightTheme.store (light);

    EditorBench bench;
    auto& content = *bench.editor->getContent();
    juce::Image image (juce::Image::ARGB, 1100, 700, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        content.paintEntireComponent (g, false);
    }

    state.SetLabel (light ? "light" : "dark");
    zeb::zeb_default::lightTheme.store (previous);
}
BENCHMARK (BM_EditorFullPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
