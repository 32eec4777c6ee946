#include "FuzzSupport.h"

#include <cstdio>
#include <vector>

namespace
{
std::vector<float> valuesOf (VarnProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace

// Any bytes as a host's state blob. Whatever is accepted must leave finite, in-range values, and
// the blob written afterwards must restore the same values and preset name.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzz::processor();
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    fuzz::checkParameters (processor);

    const auto values = valuesOf (processor);
    const auto name = processor.presetManager.currentName.get();

    juce::MemoryBlock written;
    processor.getStateInformation (written);
    processor.setStateInformation (written.getData(), (int) written.getSize());

    if (valuesOf (processor) != values || processor.presetManager.currentName.get() != name)
    {
        std::fprintf (stderr, "a written state does not restore the same values and name\n");
        std::abort();
    }

    return 0;
}
