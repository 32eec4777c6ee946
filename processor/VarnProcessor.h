#pragma once

#include "engine/DisplayBuffer.h"
#include "engine/VarnEngine.h"
#include "processor/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The plug-in: thirteen parameters, the engine, and the display feed the editor reads. */
class VarnProcessor : public juce::AudioProcessor
{
public:
    VarnProcessor();
    ~VarnProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Applies voice character index (clamped to 0..8) as nine gestures: character, mode SHIFT,
        the row's pitch, formant, width and link, fine 0, dry 0, wet 100. Keeps the preset name. */
    void applyCharacter (int index);

    juce::AudioProcessorValueTreeState parameters;
    PresetManager presetManager;
    DisplayBuffer display;
    VarnEngine engine;

private:
    /** The thirteen raw values, found once: the audio thread loads them without a search. */
    struct RawParameters
    {
        std::atomic<float>* mode;
        std::atomic<float>* pitch;
        std::atomic<float>* fine;
        std::atomic<float>* formant;
        std::atomic<float>* glide;
        std::atomic<float>* width;
        std::atomic<float>* dry;
        std::atomic<float>* wet;
        std::atomic<float>* output;
        std::atomic<float>* link;
        std::atomic<float>* lowcut;
        std::atomic<float>* engine;
        std::atomic<float>* character;
    };

    static RawParameters findRawParameters (juce::AudioProcessorValueTreeState& state);

    const RawParameters raw;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnProcessor)
};
