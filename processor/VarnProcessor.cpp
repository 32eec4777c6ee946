/*
 * Connects the host's plug-in callbacks to the voice engine: parameter values go in, processed
 * audio comes out in the same buffer, and state travels as a binary block of XML. The audio
 * callback reads parameters through pointers cached at construction, copies them into the engine's
 * settings and then runs the engine over the block in chunks. Programs and the preset name go
 * through the preset manager, which shares the parameter tree. The engine has to be prepared
 * before its latency is reported, both at construction and whenever the host prepares to play.
 */
#include "processor/VarnProcessor.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "processor/UntrustedXml.h"
#include "processor/VoiceCharacter.h"

#include <cmath>

VarnProcessor::VarnProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "ZEBVARN", createParameterLayout()),
      presetManager (parameters, createFactoryPresets()),
      raw (findRawParameters (parameters))
{
    display.clear();
    // Provisional rate, channel count and block size give the engine a prepared state until
    // prepareToPlay supplies the host's own. The latency is read after this call, in the same
    // order as there.
    engine.prepare (48000.0, 2, 512);
    setLatencySamples (engine.latencySamples);
}

VarnProcessor::~VarnProcessor() = default;

VarnProcessor::RawParameters VarnProcessor::findRawParameters (juce::AudioProcessorValueTreeState& state)
{
    const auto find = [&state] (const char* id) {
        auto* value = state.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    };

    namespace id = ParameterIds;
    // The order must match the fields of RawParameters exactly. They all have the same pointer
    // type, so two swapped entries would still compile and feed one control's value to another.
    return { find (id::mode),   find (id::pitch),  find (id::fine),     find (id::formant), find (id::glide),
             find (id::width),  find (id::dry),    find (id::wet),      find (id::output),  find (id::link),
             find (id::lowcut), find (id::engine), find (id::character) };
}

const juce::String VarnProcessor::getName() const
{
    return JucePlugin_Name;
}

void VarnProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Both counts are raised to at least 1, so a host that reports 0 channels or a block size of 0
    // still gives the engine a usable size.
    engine.prepare (sampleRate, juce::jmax (1, getTotalNumOutputChannels()),
                    juce::jmax (1, maximumExpectedSamplesPerBlock));
    setLatencySamples (engine.latencySamples);
}

void VarnProcessor::releaseResources() {}

void VarnProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Only channels the buffer holds are touched, whatever the layout claims.
    const int numSamples = buffer.getNumSamples();
    const int bufferChannels = buffer.getNumChannels();
    const int numChannels = juce::jmin (getTotalNumOutputChannels(), bufferChannels);
    const int inputChannels = juce::jmin (getTotalNumInputChannels(), bufferChannels);

    // Channels without an input behind them may hold leftover data, so they are silenced first.
    // With mono in and stereo out this clears channel 1, which the copy further down then fills.
    for (int ch = getTotalNumInputChannels(); ch < bufferChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    // Past this point channel 0 exists, which getWritePointer (0) below relies on.
    if (numChannels <= 0 || numSamples <= 0)
        return;

    // Each value is loaded once per block, so every chunk of the block runs with the same
    // settings.
    const float mode = raw.mode->load();
    const float pitch = raw.pitch->load();
    const float fine = raw.fine->load();
    const float formant = raw.formant->load();
    const float glide = raw.glide->load();
    const float width = raw.width->load();
    const float dry = raw.dry->load();
    const float wet = raw.wet->load();
    const float output = raw.output->load();
    const float link = raw.link->load();
    const float lowcut = raw.lowcut->load();
    const float engineChoice = raw.engine->load();
    const float character = raw.character->load();

    auto& s = engine.settings;
    // Pitch moves in whole semitones, with halves rounded away from zero: 2.4 gives 2 and -2.5
    // gives -3. Finer detuning comes from fineCents.
    s.pitchSemitones = std::round (pitch);
    s.fineCents = fine;
    s.formantSemitones = formant;
    s.glideMs = glide;
    // Width, dry and wet are percentages as parameters and factors in the engine: 50 becomes 0.5.
    s.width = width * 0.01f;
    s.dry = dry * 0.01f;
    s.wet = wet * 0.01f;
    s.outputDb = output;
    s.lowCutHz = lowcut;
    s.engineType = juce::roundToInt (engineChoice);
    s.mode = juce::roundToInt (mode);
    s.linkFormant = link > 0.5f;
    // Robot is the one character the audio path looks at. The others take effect through the
    // pitch, formant, width and link values that applyCharacter writes.
    s.robot = juce::roundToInt (character) == CharacterIndex::robot;

    const int engineChannels = juce::jmin (numChannels, 2);
    // The second pointer stays null for a one-channel buffer, and the chunk loop tests it before
    // adding an offset.
    float* channels[2] = { buffer.getWritePointer (0), engineChannels == 2 ? buffer.getWritePointer (1) : nullptr };

    if (engineChannels == 2 && inputChannels == 1)
    {
        // Mono in, stereo out: the engine hears the one input on both sides.
        juce::FloatVectorOperations::copy (channels[1], channels[0], numSamples);
    }

    // The engine is never handed more than maxChunk samples, however large the host's block. If
    // maxChunk were 512, a block of 1200 would run as 512, 512 and 176.
    for (int start = 0; start < numSamples; start += VarnEngine::maxChunk)
    {
        float* piece[2] = { channels[0] + start, channels[1] != nullptr ? channels[1] + start : nullptr };
        engine.process (piece, engineChannels, juce::jmin (VarnEngine::maxChunk, numSamples - start), display);
    }
}

double VarnProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool VarnProcessor::acceptsMidi() const
{
    return false;
}
bool VarnProcessor::producesMidi() const
{
    return false;
}

// createEditor is defined with the editor (editor/VarnEditor.cpp): processor/ knows nothing of it.

bool VarnProcessor::hasEditor() const
{
    return true;
}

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
    // The check comes before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= getNumPrograms())
        return {};

    return presetManager.factoryPrograms[(size_t) index].name;
}

void VarnProcessor::changeProgramName (int, const juce::String&) {}

void VarnProcessor::applyCharacter (int index)
{
    // Out-of-range requests land on the nearest row: -1 selects None and 12 selects Alien.
    index = juce::jlimit (0, (int) voiceCharacters.size() - 1, index);
    const auto& character = voiceCharacters[(size_t) index];

    namespace id = ParameterIds;
    // Values are in the parameters' own units, not normalised to 0..1. Chipmunk (index 4), for
    // example, writes pitch 12, formant 0, width 0 and link 1. Glide, output, low cut and engine
    // are not in the list and keep their settings.
    const std::pair<const char*, float> steps[] = {
        { id::character, (float) index },
        { id::mode, (float) VoiceMode::shift },
        { id::pitch, character.pitch },
        { id::formant, character.formant },
        { id::width, character.width },
        { id::link, (float) character.link },
        { id::fine, 0.0f },
        { id::dry, 0.0f },
        { id::wet, 100.0f },
    };

    for (const auto& [parameterId, value] : steps)
        if (auto* parameter = parameters.getParameter (parameterId))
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
    // The two extra properties go on a copy, so saving leaves the live tree unchanged.
    auto copy = parameters.copyState();
    copy.setProperty ("preset", presetManager.currentName.get(), nullptr);
    copy.setProperty ("version", JucePlugin_VersionString, nullptr);

    destData.reset();
    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void VarnProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The block starts with an 8-byte header, the magic number and then the text length, so
    // anything useful is longer than 8 bytes.
    if (data == nullptr || sizeInBytes <= 8)
        return;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return;

    // A stored length above the int range turns negative here and is refused by the next test.
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return;

    // The smaller of the two lengths wins, so the parser stays inside the host's block: 108 bytes
    // that claim 500 bytes of text are read as 100.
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

    // Reached only once every check has passed, so a refused block leaves both the name and the
    // parameters as they were.
    presetManager.currentName = tree.hasProperty ("preset") ? tree["preset"].toString() : juce::String ("Default");
    parameters.replaceState (tree);
}

bool VarnProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The output is always stereo: a host may ask for a mono output and still hand over the two
    // channels it scanned, and JUCE's VST3 wrapper silences every block whose counts differ from
    // the layout. A mono track then takes the first output channel.
    const auto in = layouts.getMainInputChannelSet();

    // Mono to stereo and stereo to stereo are accepted. The first is the case processBlock serves
    // by copying channel 0 to channel 1.
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

// JUCE's plug-in wrappers call this to create an instance, and the caller owns the returned
// object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VarnProcessor();
}
