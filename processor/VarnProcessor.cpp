#include "processor/VarnProcessor.h"

#include "processor/ParameterLayout.h"

#include <cmath>

VarnProcessor::VarnProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "ZEBVARN", createParameterLayout())
{
    display.clear();
    engine.prepare (48000.0, 2, 512);
    setLatencySamples (engine.latencySamples);
}

VarnProcessor::~VarnProcessor() = default;

const juce::String VarnProcessor::getName() const
{
    return "ZEB-VARN";
}

void VarnProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, juce::jmax (1, getTotalNumOutputChannels()), juce::jmax (1, maximumExpectedSamplesPerBlock));
    setLatencySamples (engine.latencySamples);
}

void VarnProcessor::releaseResources() {}

void VarnProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (numChannels <= 0 || numSamples <= 0)
        return;

    const auto raw = [this] (const char* id) { return parameters.getRawParameterValue (id)->load(); };

    const float mode = raw ("mode");
    const float pitch = raw ("pitch");
    const float fine = raw ("fine");
    const float formant = raw ("formant");
    const float glide = raw ("glide");
    const float width = raw ("width");
    const float dry = raw ("dry");
    const float wet = raw ("wet");
    const float output = raw ("output");
    const float link = raw ("link");
    const float lowcut = raw ("lowcut");
    const float engineChoice = raw ("engine");
    const float character = raw ("character");

    auto& s = engine.settings;
    s.pitchSemitones = std::round (pitch);
    s.fineCents = fine;
    s.formantSemitones = formant;
    s.glideMs = glide;
    s.width = width * 0.01f;
    s.dry = dry * 0.01f;
    s.wet = wet * 0.01f;
    s.outputDb = output;
    s.lowCutHz = lowcut;
    s.engineType = juce::roundToInt (engineChoice);
    s.mode = juce::roundToInt (mode);
    s.linkFormant = link > 0.5f;
    s.robot = juce::roundToInt (character) == 5;

    float* channels[2] = { buffer.getWritePointer (0), numChannels >= 2 ? buffer.getWritePointer (1) : nullptr };
    const int engineChannels = juce::jmin (numChannels, 2);

    for (int start = 0; start < numSamples; start += VarnEngine::maxChunk)
    {
        float* piece[2] = { channels[0] + start, channels[1] != nullptr ? channels[1] + start : nullptr };
        engine.process (piece, engineChannels, juce::jmin (VarnEngine::maxChunk, numSamples - start), display);
    }
}

double VarnProcessor::getTailLengthSeconds() const { return 0.0; }
bool VarnProcessor::acceptsMidi() const { return false; }
bool VarnProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* VarnProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool VarnProcessor::hasEditor() const { return true; }

int VarnProcessor::getNumPrograms() { return 1; }
int VarnProcessor::getCurrentProgram() { return 0; }
void VarnProcessor::setCurrentProgram (int) {}
const juce::String VarnProcessor::getProgramName (int) { return {}; }
void VarnProcessor::changeProgramName (int, const juce::String&) {}

void VarnProcessor::getStateInformation (juce::MemoryBlock&) {}
void VarnProcessor::setStateInformation (const void*, int) {}

bool VarnProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in != out)
        return false;

    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VarnProcessor();
}
