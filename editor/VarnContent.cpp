/*
 * Builds the editor's controls, places them at fixed pixel positions and keeps them in step with
 * the processor. Clicks go out through small handlers to the processor or its preset manager, and
 * the handlers then re-read the current preset name. In the other direction nothing is pushed:
 * tick polls the display feed and the character parameter, so a change made by a click, a preset
 * or the host reaches the buttons the same way. Menus can answer after the content has been
 * deleted, so their callbacks hold a SafePointer or a copy instead of a bare this.
 */
#include "editor/VarnContent.h"

#include "editor/ValueTexts.h"
#include "editor/WebSite.h"
#include "kit/SharedGfx.h"
#include "processor/ParameterIds.h"

#include <algorithm>

namespace
{
using zeb::zeb_default::Knob;

// Caption and place of one character button, in the content's own 1100 x 700 coordinates; the
// constructor reads the caption, resized the bounds.
struct CharacterButtonSpec
{
    const char* caption;
    juce::Rectangle<int> bounds;
};

// Array position p holds character p + 1.
const CharacterButtonSpec characterButtons[VarnContent::buttonCount] = {
    { "KID", { 42, 532, 44, 28 } },       { "GIANT", { 91, 532, 62, 28 } },  { "DEMON", { 157, 532, 66, 28 } },
    { "CHIPMUNK", { 228, 532, 88, 28 } }, { "ROBOT", { 42, 565, 66, 28 } },  { "FEMALE", { 113, 565, 66, 28 } },
    { "MALE", { 184, 565, 52, 28 } },     { "ALIEN", { 241, 565, 57, 28 } },
};

// About -1.3 dB a tick, so a full-scale peak followed by silence takes some 37 ticks, about 1.2 s
// at 33 ms, to sink to the meter floor.
constexpr float peakDecayPerTick = 0.86f;
constexpr float meterFloorDb = -48.0f;

// Small knobs stand 74 px apart, 74 x 100, left edge at the centre minus 37.
juce::Rectangle<int> smallKnobBounds (int column)
{
    // Column 0 starts at x = 375 and column 6 at 819, ending at 893.
    return { 412 + 74 * column - 37, 516, 74, 100 };
}
} // namespace

VarnContent::VarnContent (VarnProcessor& processorToUse, std::function<void()> themeChanged)
    : processor (processorToUse),
      header ("ZEB-VARN", "PITCH & FORMANT SHIFTER"),
      pitchKnob (processor.parameters, ParameterIds::pitch, "PITCH", 192, pitchText, true),
      formantKnob (processor.parameters, ParameterIds::formant, "FORMANT", 192, formantText, true),
      fineKnob (processor.parameters, ParameterIds::fine, "FINE", 60, fineText, true),
      glideKnob (processor.parameters, ParameterIds::glide, "GLIDE", 60, glideText, false),
      widthKnob (processor.parameters, ParameterIds::width, "WIDTH", 60, widthText, false),
      lowCutKnob (processor.parameters, ParameterIds::lowcut, "LOW CUT", 60, lowCutText, false),
      dryKnob (processor.parameters, ParameterIds::dry, "DRY", 60, dryText, false),
      wetKnob (processor.parameters, ParameterIds::wet, "WET", 60, wetText, false),
      outputKnob (processor.parameters, ParameterIds::output, "OUTPUT", 60, outputText, true),
      modeSwitch (processor),
      engineSwitch (processor.parameters, ParameterIds::engine, { "NATURAL", "SMOOTH" }),
      linkToggle (processor.parameters, ParameterIds::link, "LINK FORMANT"),
      display (processor)
{
    addAndMakeVisible (header);

    for (auto* knob :
         { &pitchKnob, &formantKnob, &fineKnob, &glideKnob, &widthKnob, &lowCutKnob, &dryKnob, &wetKnob, &outputKnob })
        addAndMakeVisible (*knob);

    addAndMakeVisible (modeSwitch);
    addAndMakeVisible (engineSwitch);
    addAndMakeVisible (linkToggle);
    addAndMakeVisible (display);
    addAndMakeVisible (inMeter);
    addAndMakeVisible (outMeter);

    // Buttons are added in character order, so charButtons[p] has index p + 1; resized and tick
    // both rely on that.
    for (int index = 1; index <= buttonCount; ++index)
    {
        auto* button = charButtons.add (new CharButton (index, characterButtons[index - 1].caption));
        // Capturing this is fine here, since the content owns the button and the callback goes
        // with it.
        button->onClick = [this] (int clicked) { onCharacterClicked (clicked); };
        addAndMakeVisible (button);
    }

    header.themeToggle.onChange = std::move (themeChanged);
    header.presetBox.setName (processor.presetManager.currentName.get());

    // A name that Poppins cannot draw alone gets the face the preset box shows it in; any other
    // keeps the field's font.
    processor.presetManager.saveNameFont = [] (const juce::Font& fieldFont, const juce::String& text) {
        // Captures nothing, so the function stays callable from the processor's preset manager
        // after this content is gone.
        const auto font = zeb::makeFont (fieldFont.getHeight(), 0, text);
        const auto needsFallback = font.getTypefacePtr() != zeb::makeFont (fieldFont.getHeight(), 0).getTypefacePtr();
        return needsFallback ? font : fieldFont;
    };

    header.presetBox.onClick = [this] { onPresetBoxClicked(); };
    header.prevButton.onClick = [this] { onPreviousClicked(); };
    header.nextButton.onClick = [this] { onNextClicked(); };
    header.menuButton.onClick = [this] { onMenuClicked(); };

    // Comes last because it calls resized at once, which can only place character buttons that
    // already exist.
    setSize (1100, 700);
}

VarnContent::~VarnContent() = default;

void VarnContent::resized()
{
    header.setBounds (0, 0, getWidth(), 92);
    pitchKnob.setBounds (74, 158, 196, 232);
    formantKnob.setBounds (830, 158, 196, 232);

    int column = 0;
    // List order is screen order, left to right: moving an entry moves its knob.
    for (auto* knob : { &fineKnob, &glideKnob, &widthKnob, &lowCutKnob, &dryKnob, &wetKnob, &outputKnob })
        knob->setBounds (smallKnobBounds (column++));

    modeSwitch.setBounds (354, 428, 392, 34);
    engineSwitch.setBounds (52, 444, 240, 26);
    linkToggle.setBounds (44, 604, 200, 22);
    display.setBounds (337, 140, 426, 280);
    inMeter.setBounds (945, 512, 26, 116);
    outMeter.setBounds (1005, 512, 30, 116);

    for (int p = 0; p < charButtons.size(); ++p)
        charButtons[p]->setBounds (characterButtons[p].bounds);
}

float VarnContent::parameterValue (const char* parameterId) const
{
    // The id must name an existing parameter, as the returned pointer is dereferenced unchecked.
    return processor.parameters.getRawParameterValue (parameterId)->load();
}

void VarnContent::tick()
{
    auto& feed = processor.display;

    display.analyseSpectrum (feed.input.data(), display.inputSpectrum);
    display.analyseSpectrum (feed.output.data(), display.outputSpectrum);
    display.repaint();
    // The switch reads the mode only while painting, so this repaint is what shows a mode changed
    // by the host.
    modeSwitch.repaint();

    // Rises at once and falls gradually: after a peak of 0.5, silence gives 0.43, then 0.37.
    inputPeak = std::max (inputPeak * peakDecayPerTick, feed.inputPeak.load());
    outputPeak = std::max (outputPeak * peakDecayPerTick, feed.outputPeak.load());

    using zeb::zeb_default::Meter;
    inMeter.setLevels (Meter::levelToPosition (inputPeak, meterFloorDb), -1.0f);
    outMeter.setLevels (Meter::levelToPosition (outputPeak, meterFloorDb), -1.0f);

    const auto character = juce::roundToInt (parameterValue (ParameterIds::character));

    // shownCharacter starts at -1, so the first tick also gets in here; later ticks touch the
    // buttons only after a change.
    if (character != shownCharacter)
    {
        shownCharacter = character;

        for (auto* button : charButtons)
            if (button->active && button->index != character)
            {
                button->active = false;
                button->repaint();
            }

        // Character 0 means none is selected: it would index -1, and the loop above has already
        // cleared the old highlight.
        if (character >= 1 && character <= charButtons.size())
        {
            auto* button = charButtons[character - 1];

            if (! button->active)
            {
                button->active = true;
                button->repaint();
            }
        }
    }

    repaint (22, 406, 300, 30);
    repaint (778, 406, 300, 30);
}

void VarnContent::onCharacterClicked (int index)
{
    const auto current = juce::roundToInt (parameterValue (ParameterIds::character));
    // Clicking the selected character turns it off: with 3 current, a click on 3 applies 0 and a
    // click on 5 applies 5. The highlight follows on the next tick.
    processor.applyCharacter (index == current ? 0 : index);
    refreshPresetName();
}

void VarnContent::onPresetBoxClicked()
{
    processor.presetManager.showPresetMenu (&header.presetBox, makePresetChangedCallback());
}

std::function<void()> VarnContent::makePresetChangedCallback()
{
    // The menu or save dialog may finish after the editor has closed; the SafePointer is null by
    // then and the call does nothing.
    return [safeThis = juce::Component::SafePointer<VarnContent> (this)] {
        if (safeThis != nullptr)
            safeThis->refreshPresetName();
    };
}

void VarnContent::refreshPresetName()
{
    header.presetBox.setName (processor.presetManager.currentName.get());
}

void VarnContent::onPreviousClicked()
{
    processor.presetManager.stepPreset (-1);
    refreshPresetName();
}

void VarnContent::onNextClicked()
{
    processor.presetManager.stepPreset (1);
    refreshPresetName();
}

juce::PopupMenu VarnContent::buildHeaderMenu()
{
    juce::PopupMenu menu;
    menu.addItem (headerMenuItemId, juce::String ("Visit ") + WebSite::domain, true, false);
    return menu;
}

std::function<void (int)> VarnContent::makeMenuResultCallback() const
{
    return [launch = launchWebSite] (int itemId) {
        // A dismissed menu reports 0 and so opens nothing; testing launch avoids the exception
        // that calling an empty std::function throws.
        if (itemId == headerMenuItemId && launch)
            launch (juce::URL (WebSite::address));
    };
}

void VarnContent::onMenuClicked()
{
    auto menu = buildHeaderMenu();
    menu.setLookAndFeel (&header.menuButton.getLookAndFeel()); // a menu window inherits no look
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&header.menuButton),
                        juce::ModalCallbackFunction::create (makeMenuResultCallback()));
}
