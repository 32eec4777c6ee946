/*
 * Builds the fuzzing environment on first use: asking for the processor first constructs the
 * setup, then the processor, and later calls return that same object with whatever state earlier
 * inputs left in it.
 */
#include "FuzzSupport.h"

#include <cmath>
#include <cstdio>

namespace
{
struct Setup
{
    Setup()
    {
        // A writable array, because mkdtemp replaces the X's in place and the result then becomes
        // HOME.
        char pattern[] = "/tmp/varn-fuzz-home-XXXXXX";
        if (::mkdtemp (pattern) == nullptr)
            std::abort();
        ::setenv ("HOME", pattern, 1);
        ::unsetenv ("XDG_DOCUMENTS_DIR");
    }

    juce::ScopedJuceInitialiser_GUI juce;
};

// Kept until the process ends: torn down by exit handlers, JUCE's initialiser would run after
// JUCE's own shutdown list was destroyed.
Setup& setup()
{
    static auto* s = new Setup;
    return *s;
}
} // namespace

VarnProcessor& fuzz::processor()
{
    // Must precede the construction below, so that the processor starts with JUCE initialised and
    // HOME redirected.
    setup();
    static auto* p = new VarnProcessor;
    return *p;
}

void fuzz::checkParameters (VarnProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto raw = p.parameters.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();

        // NaN compares false with both bounds, so the range tests alone would let it through.
        if (! std::isfinite (raw) || raw < range.start || raw > range.end)
        {
            std::fprintf (stderr, "parameter %s holds %f\n", ranged->getParameterID().toRawUTF8(), (double) raw);
            std::abort();
        }
    }
}
