#include "FuzzSupport.h"

#include <cstdio>

// Any bytes as a host's state blob. Whatever is accepted must leave finite, in-range values and
// must write a blob that restores to itself.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzz::processor();
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    fuzz::checkParameters (processor);

    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    processor.setStateInformation (first.getData(), (int) first.getSize());
    processor.getStateInformation (second);

    if (first != second)
    {
        std::fprintf (stderr, "a restored state does not restore to itself\n");
        std::abort();
    }

    return 0;
}
