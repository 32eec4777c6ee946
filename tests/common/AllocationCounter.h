#pragma once

#include <cstdint>

/** Counts heap allocations (the whole malloc family, so operator new and JUCE's HeapBlock too)
    made on the calling thread while an instance is alive. Under a sanitizer, which owns malloc,
    nothing is counted and available() is false.
*/
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    int64_t count() const;

    static bool available();

private:
    int64_t start;
};
