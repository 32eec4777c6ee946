#pragma once

#include <juce_core/juce_core.h>

/** The test process's home folder: a fresh temporary folder, unique to the process, set as HOME
    before any test runs, so Documents and the settings in it never touch the real home. A suite
    that needs it lists TemporaryHome.cpp among its own sources. */
namespace TemporaryHome
{
juce::File folder();
} // namespace TemporaryHome
