#pragma once

#include "processor/VarnProcessor.h"

#include <cstdlib>

/** JUCE set up once, HOME in a temporary folder (the fuzzers never touch the real presets folder),
    and one processor reused across inputs. */
namespace fuzz
{
VarnProcessor& processor();

/** Aborts (a finding for libFuzzer) unless every parameter holds a finite value in its range. */
void checkParameters (VarnProcessor& p);
} // namespace fuzz
