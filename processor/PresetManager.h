#pragma once

#include "processor/FactoryProgram.h"
#include "processor/PresetName.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Sets one parameter to a plain value as one host gesture (begin, set notifying the host, end).
    The value is snapped to the parameter's step and clamped to its range; NaN counts as 0, as
    text that is not a number does. */
void setPlainValue (juce::RangedAudioParameter& parameter, float plainValue);

/** Factory programs, user preset files, preset navigation and the preset menu of one processor.

    loadFactoryPreset and currentName may be used from a host's threads (program changes, state
    blobs); everything that touches files, menus or dialogs runs on the message thread. */
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& tree, std::vector<FactoryProgram> programs);
    ~PresetManager();

    //==============================================================================
    /** Resets every parameter that is not excluded to its default, then applies program index's
        pairs and takes its name: 13 + 10 gestures. An index without a program changes nothing. */
    void loadFactoryPreset (int index);

    bool isExcluded (const juce::String& parameterId) const;

    //==============================================================================
    /** Documents/QORVIST/ZEB-VARN/Presets, created when missing; an empty juce::File when the
        system has no Documents folder. */
    static juce::File getPresetsFolder();

    /** The *.zebp files of the presets folder (extension in any case), ordered by full path
        without regard to case, as Windows orders them. Listed afresh on every call. */
    juce::Array<juce::File> getUserPresetFiles() const;

    /** Applies the "P" elements of a preset file; false, with nothing changed, when the file
        cannot be read or parsed or its root is not ZEBPRESET. */
    bool loadPresetFile (const juce::File& file);

    /** The save dialog's result: with result 1 writes the current plain values under the entered
        name (trimmed, made a legal file name) into the presets folder and takes that name.
        True only when a file was written. The file never lands outside the presets folder. */
    bool savePresetFile (int result, const juce::String& enteredName);

    //==============================================================================
    /** Index of the current preset in the combined list (factory programs, then userFiles), or
        -1: the entry last loaded or saved while currentName still is its name, else the first
        entry of that name. */
    int getCurrentIndex (const juce::Array<juce::File>& userFiles) const;

    /** Loads the preset delta places away in the combined list, wrapping around. */
    void stepPreset (int delta);

    /** The preset menu's items for these user files: "FACTORY", ids 1..N, "MY PRESETS" with ids
        1000.. when there are files, a separator, 5000 "Save preset..." and 5001
        "Open presets folder". The entry last loaded or saved is ticked while currentName still
        is its name; otherwise every item named currentName is. */
    juce::PopupMenu buildPresetMenu (const juce::Array<juce::File>& userFiles) const;

    /** Shows the menu asynchronously at target; onChange runs after a preset was loaded or saved. */
    void showPresetMenu (juce::Component* target, std::function<void()> onChange);

    /** What a chosen menu id does; user ids index userFiles, the list the menu was built from. */
    void handlePresetMenuResult (int result, const juce::Array<juce::File>& userFiles, juce::Component* target,
                                 const std::function<void()>& onChange);

    /** The callback the shown menu holds. It does nothing once this manager is gone, and skips
        onChange once a target it was given has been deleted (its editor closed). */
    std::function<void (int)> makePresetMenuCallback (juce::Array<juce::File> userFiles, juce::Component* target,
                                                      std::function<void()> onChange);

    /** The "Save preset" dialog, not yet shown: a "name" field holding initialSaveName(),
        "SAVE" (1, Return) and "CANCEL" (0, Escape). Needs a display. */
    std::unique_ptr<juce::AlertWindow> createSaveDialog (juce::Component* target) const;

    /** "My preset" while the current name is "Default", else the current name. */
    juce::String initialSaveName() const;

    /** The dialog's modal callback: saves under the name that enteredName reads from the dialog,
        with the same safety rules as the menu's callback. */
    std::function<void (int)> makeSaveCallback (std::function<juce::String()> enteredName, juce::Component* target,
                                                std::function<void()> onChange);

    //==============================================================================
    juce::StringArray excludedIds;
    std::function<void (juce::XmlElement&)> onPresetSaving;
    std::function<void (const juce::XmlElement&)> onPresetLoaded;
    juce::AudioProcessorValueTreeState& state;
    const std::vector<FactoryProgram> factoryPrograms;
    PresetName currentName { "Default" };

    /** The save dialog's "name" field font for a text, given the font the dialog's look and feel
        gave the field; the field follows its text with it on every edit. Set by the editor, so
        that names in scripts the field's font lacks show; unset, the field keeps its font.
        Message thread. */
    std::function<juce::Font (const juce::Font& fieldFont, const juce::String& text)> saveNameFont;

    /** Opens a folder in the system's file browser; replaceable so tests launch nothing. */
    std::function<void (const juce::File&)> openFolder;

private:
    /** The preset last loaded or saved: a factory index or a user file, with the name it gave. */
    struct Entry
    {
        juce::String name;
        int factoryIndex = -1;
        juce::File userFile;
    };

    void rememberEntry (Entry entry);
    Entry rememberedEntry() const;
    int rememberedIndex (const juce::Array<juce::File>& userFiles) const;

    // Program changes write it from a host's threads too; the lock is held for a swap or a copy.
    mutable juce::SpinLock lastEntryLock;
    Entry lastEntry;

    void showSaveDialog (juce::Component* target, std::function<void()> onChange);
    static void focusNameField (juce::AlertWindow* dialog, int attemptsLeft = 50);
    juce::File presetFileFor (const juce::String& presetName) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
