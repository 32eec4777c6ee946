/*
 * Gives the preset tests a way to read, set and compare all parameters at once in plain units,
 * such as semitones instead of the host's 0 to 1. A snapshot is a map from ID to value, so a whole
 * state can be compared with ==, and a fixed set of unusual values serves as the starting point. A
 * listener records how changes reach the host.
 */
#pragma once

#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

/** The thirteen IDs in host order. */
inline const juce::StringArray allParameterIds { "mode", "pitch",  "fine",   "formant", "glide", "width",    "dry",
                                                 "wet",  "output", "lowcut", "engine",  "link",  "character" };

using PlainValues = std::map<juce::String, float>;

/* The ID has to exist, because the pointer is used without a check. */
inline float plainOf (VarnProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameters.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

inline PlainValues plainValues (VarnProcessor& processor)
{
    PlainValues values;
    for (const auto& id : allParameterIds)
        values[id] = plainOf (processor, id);
    return values;
}

/** Every parameter away from its default and from any factory program. */
inline const PlainValues scrambled { { "mode", 2 },     { "pitch", -9 },   { "fine", 37 },  { "formant", 2.5f },
                                     { "glide", 250 },  { "width", 55 },   { "dry", 35 },   { "wet", 45 },
                                     { "output", -6 },  { "lowcut", 300 }, { "engine", 0 }, { "link", 1 },
                                     { "character", 7 } };

/* Sets the values in the map's sorted key order, not in host order. IDs missing from the map keep
   their values. */
inline void setAll (VarnProcessor& processor, const PlainValues& values)
{
    for (const auto& [id, value] : values)
        setPlain (processor, id.toRawUTF8(), value);
}

/** Records every value change and gesture edge of the processor's parameters, in order:
    "b:pitch", "v:pitch", "e:pitch", ... */
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    explicit GestureRecorder (VarnProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    /* The processor has to outlive the recorder, since the destructor still reaches its
       parameters. */
    ~GestureRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { events.add ("v:" + idOf (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.add ((starting ? "b:" : "e:") + idOf (index));
    }

    /** The IDs of whole begin/set/end gestures, in order; fails the test on any stray event. */
    juce::StringArray gestures() const
    {
        juce::StringArray ids;
        /* A whole gesture takes three events. If the last one is incomplete, StringArray returns
           an empty string past its end, so the comparison fails without reading out of bounds. */
        for (int i = 0; i < events.size(); i += 3)
        {
            const auto id = events[i].fromFirstOccurrenceOf (":", false, false);
            EXPECT_EQ (events[i], "b:" + id) << i;
            EXPECT_EQ (events[i + 1], "v:" + id) << i;
            EXPECT_EQ (events[i + 2], "e:" + id) << i;
            ids.add (id);
        }
        return ids;
    }

    /* The index is the position in the processor's parameter list, as JUCE passes it to listeners. */
    juce::String idOf (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->getParameterID();
    }

    VarnProcessor& processor;
    juce::StringArray events;
};
