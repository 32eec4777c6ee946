#include "processor/VarnProcessor.h"

#include "editor/VarnEditor.h"
#include "processor/ParameterLayout.h"
#include "processor/UntrustedXml.h"
#include "processor/VoiceCharacter.h"

#include <cmath>

VarnProcessor::VarnProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "ZEBVARN", createParameterLayout()),
      presetManager (parameters, createFactoryPresets())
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
    return new VarnEditor (*this);
}

bool VarnProcessor::hasEditor() const { return true; }

int VarnProcessor::getNumPrograms()
{
    return (int) presetManager.factoryPrograms.size();
}

int VarnProcessor::getCurrentProgram()
{
    return 0;
}

void VarnProcessor::setCurrentProgram (int index)
{
    presetManager.loadFactoryPreset (index);
}

const juce::String VarnProcessor::getProgramName (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return {};

    return presetManager.factoryPrograms[(size_t) index].name;
}

void VarnProcessor::changeProgramName (int, const juce::String&) {}

void VarnProcessor::applyCharacter (int index)
{
    index = juce::jlimit (0, (int) voiceCharacters.size() - 1, index);
    const auto& character = voiceCharacters[(size_t) index];

    const std::pair<const char*, float> steps[] = {
        { "character", (float) index },
        { "mode", 0.0f },
        { "pitch", character.pitch },
        { "formant", character.formant },
        { "width", character.width },
        { "link", (float) character.link },
        { "fine", 0.0f },
        { "dry", 0.0f },
        { "wet", 100.0f },
    };

    for (const auto& [id, value] : steps)
        if (auto* parameter = parameters.getParameter (id))
            setPlainValue (*parameter, value);
}

//==============================================================================
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!" little-endian, as copyXmlToBinary writes
const juce::Identifier valueProperty ("value");
} // namespace

void VarnProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto copy = parameters.copyState();
    copy.setProperty ("preset", presetManager.currentName.get(), nullptr);
    copy.setProperty ("version", "1.0.0", nullptr);

    destData.reset();
    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void VarnProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return;

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return;

    const auto xml = parseUntrustedXml (bytes + 8, (size_t) juce::jmin (sizeInBytes - 8, length));

    // The live tree's type is "ZEBVARN" in some letter case; compared with the constant so that a
    // host thread never reads the tree while another replaces it.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("ZEBVARN"))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    // A stored "nan" would reach the engine as a NaN setting; text that is no number reads as 0.
    // JUCE takes a parameter's value from any child whose "id" matches, whatever its type.
    for (auto child : tree)
        if (child.hasProperty (valueProperty) && std::isnan ((float) child[valueProperty]))
            child.setProperty (valueProperty, 0.0f, nullptr);

    presetManager.currentName = tree.hasProperty ("preset") ? tree["preset"].toString() : juce::String ("Default");
    parameters.replaceState (tree);
}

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
