#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "kit/KitFixture.h"
#include "kit/Theme.h"

#include <memory>

// A processor of its own with a few parameters, so the kit's widgets can be built and driven
// without the product.
class WidgetTestProcessor : public kittest::SilentProcessor
{
public:
    WidgetTestProcessor()
        : state (*this, nullptr, "WIDGETS", createLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "shift", 1 }, "Shift", juce::NormalisableRange<float> (-24.0f, 24.0f, 0.01f), 0.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "amount", 1 }, "Amount", juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 40.0f));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "flag", 1 }, "Flag", false));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "choice", 1 }, "Choice",
                                                                  juce::StringArray { "ONE", "TWO", "THREE" }, 0));
        return layout;
    }

    // Sets a plain value the way a host or a preset would: outside any widget.
    void setPlain (const juce::String& id, float plain)
    {
        auto* p = state.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float plain (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "WidgetTest"; }

    juce::AudioProcessorValueTreeState state;
};

// Counts the gestures and value changes that reach one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0;
};

// Counts repaint requests: JUCE hands every repaint of a visible component to its cached image.
struct RepaintCounter : juce::CachedComponentImage
{
    static RepaintCounter& attachTo (juce::Component& c)
    {
        c.setVisible (true);
        auto* counter = new RepaintCounter();
        c.setCachedComponentImage (counter);
        counter->count = 0; // attaching repaints once
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return false;
    }
    void releaseResources() override {}

    int count = 0;
};

// A synthetic mouse event on c at (x, y); the widgets judge a click by this position alone.
inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { x, y },
                             now, clicks, false);
}

// Paints c (with its children) at its current size into a fresh image filled with background.
inline juce::Image render (juce::Component& c, juce::Colour background = juce::Colours::transparentBlack)
{
    return kittest::render (
        juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()),
        [&] (juce::Graphics& g) { c.paintEntireComponent (g, false); }, background);
}

using kittest::colourDistance;

// Sets the process-wide theme for one test; the flag and the accents are put back afterwards.
struct ScopedTheme : kittest::ThemeScope
{
    explicit ScopedTheme (bool useLight) { zeb::zeb_default::lightTheme.store (useLight); }
};
