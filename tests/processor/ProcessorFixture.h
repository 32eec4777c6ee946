#pragma once

#include "processor/VarnProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Plain values in and out of a processor's parameters, as a host would set them. */
inline void setPlain (VarnProcessor& processor, const char* id, float plain)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

inline juce::AudioBuffer<float> makeBuffer (const std::vector<float>& left, const std::vector<float>& right)
{
    juce::AudioBuffer<float> buffer (2, (int) left.size());
    buffer.copyFrom (0, 0, left.data(), (int) left.size());
    buffer.copyFrom (1, 0, right.data(), (int) right.size());
    return buffer;
}
