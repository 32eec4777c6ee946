/*
 * Applies factory programs and preset files to the processor's parameters, writes new preset
 * files, and drives the menu and save dialog that lead to both. Factory programs and user files
 * form one combined list, factory first, so an index into it means something only together with
 * the file array it was worked out from. Loading or saving ends by setting currentName and
 * remembering an entry, and stepping and menu ticks start from that pair. Menu and dialog answer
 * later through callbacks, which hold weak references because the manager or the editor may be
 * gone by then.
 */
#include "processor/PresetManager.h"

#include "processor/DocumentsFolder.h"
#include "processor/UntrustedXml.h"

#include <cfloat>
#include <cmath>

namespace
{
// Menu ids lie in ascending blocks that handlePresetMenuResult tells apart by comparison: 1 to 999
// are factory programs, 1000 to 4999 user files, then the two commands. Moving one constant shifts
// the bounds of its neighbours.
constexpr int firstUserItemId = 1000;
constexpr int saveItemId = 5000;
constexpr int openFolderItemId = 5001;
constexpr const char* productName = JucePlugin_Name;

/** Windows orders file paths by comparing upper-cased characters, a prefix first. Linux names
    differ in case only on Linux, so such ties fall back to the case-sensitive order. */
struct WindowsPathOrder
{
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        auto pa = a.getFullPathName().getCharPointer();
        auto pb = b.getFullPathName().getCharPointer();

        // The terminator reads as 0, lower than any other character, so of two paths where one
        // begins the other the shorter sorts first. Both ending together leaves the loop before
        // either pointer moves past its end.
        for (;;)
        {
            const auto ca = juce::CharacterFunctions::toUpperCase (pa.getAndAdvance());
            const auto cb = juce::CharacterFunctions::toUpperCase (pb.getAndAdvance());

            if (ca != cb)
                return ca < cb ? -1 : 1;

            if (ca == 0)
                break;
        }

        return a.getFullPathName().compare (b.getFullPathName());
    }
};

juce::String nameOf (const juce::File& file)
{
    // Only the last extension goes, so "Lead 1.5.zebp" gives "Lead 1.5". Loading and saving put
    // the same stem into currentName, which is what lets a search by name find the file.
    return file.getFileNameWithoutExtension();
}
} // namespace

void setPlainValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    // NaN fails every comparison and would pass through range clamping unchanged, so it is
    // replaced before the conversion.
    if (std::isnan (plainValue))
        plainValue = 0.0f;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    parameter.endChangeGesture();
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree, std::vector<FactoryProgram> programs)
    : state (tree),
      factoryPrograms (std::move (programs)),
      openFolder (openInFileManager)
{
}

PresetManager::~PresetManager() = default;

//==============================================================================
void PresetManager::loadFactoryPreset (int index)
{
    // Hosts and menu ids supply this index, so it is checked before any parameter is touched.
    if (index < 0 || index >= (int) factoryPrograms.size())
        return;

    // The reset comes first because a program need not name every parameter. The factory table has
    // no pair for output, lowcut or engine: without this pass they would keep the previous sound's
    // values, as they still do when excluded.
    for (auto* p : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! isExcluded (ranged->getParameterID()))
                setPlainValue (*ranged, ranged->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getDefaultValue())));

    const auto& program = factoryPrograms[(size_t) index];

    // Pairs run in their stored order and are not checked against excludedIds; an ID the state
    // does not know is skipped.
    for (const auto& [id, value] : program.values)
        if (auto* parameter = state.getParameter (id))
            setPlainValue (*parameter, value);

    currentName = program.name;
    rememberEntry ({ program.name, index, {} });
}

bool PresetManager::isExcluded (const juce::String& parameterId) const
{
    return excludedIds.contains (parameterId);
}

//==============================================================================
juce::File PresetManager::getPresetsFolder()
{
    const auto documents = getDocumentsFolder();

    if (documents == juce::File())
        return {};

    const auto productFolder = documents.getChildFile ("QORVIST").getChildFile (productName);
    // The results of both creations are ignored: the path is returned even when the folder could
    // not be made, and listing it then finds no files.
    productFolder.createDirectory();

    const auto presets = productFolder.getChildFile ("Presets");
    presets.createDirectory();
    return presets;
}

juce::Array<juce::File> PresetManager::getUserPresetFiles() const
{
    juce::Array<juce::File> files;
    const auto folder = getPresetsFolder();

    if (folder == juce::File())
        return files;

    // Everything is listed and the extension matched here without regard to case, so "A.ZEBP" is
    // found on Linux too. Subfolders are not searched.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (file.getFileName().matchesWildcard ("*.zebp", true))
            files.add (file);

    WindowsPathOrder order;
    files.sort (order);
    return files;
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    const auto xml = parseUntrustedXmlFile (file);

    // Both checks come before the first setPlainValue, so a rejected file leaves parameters, name
    // and remembered entry as they were.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("ZEBPRESET"))
        return false;

    for (auto* element : xml->getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase ("P"))
            continue;

        // Unknown and excluded IDs are skipped. Unlike a factory load there is no reset first, so
        // a parameter the file does not mention keeps its current value.
        auto* parameter = state.getParameter (element->getStringAttribute ("id"));

        if (parameter == nullptr || isExcluded (parameter->getParameterID()))
            continue;

        // Narrowed through the float range: a huge "v" clamps instead of overflowing the cast.
        const auto v = element->getDoubleAttribute ("v");
        // A "v" of 1e300 becomes FLT_MAX here, and setPlainValue then clamps that to the top of
        // the parameter's range. NaN needs its own test because jlimit lets it through.
        setPlainValue (*parameter,
                       std::isnan (v) ? 0.0f : (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, v));
    }

    // The hook runs once the parameters are set but before currentName changes, so it still sees
    // the previous name.
    if (onPresetLoaded)
        onPresetLoaded (*xml);

    currentName = file.getFileNameWithoutExtension();
    // A factoryIndex of -1 marks the entry as a user file, to be found again by its path.
    rememberEntry ({ file.getFileNameWithoutExtension(), -1, file });
    return true;
}

juce::File PresetManager::presetFileFor (const juce::String& presetName) const
{
    const auto folder = getPresetsFolder();

    if (folder == juce::File())
        return {};

    // Joined as text: getChildFile would read a leading '~' as another user's home folder.
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + presetName + ".zebp");

    // A name with a separator, such as "a/b", would have "a" as its parent instead of the presets
    // folder; the empty file returned then makes the save fail.
    if (file.getParentDirectory() != folder)
        return {};

    return file;
}

bool PresetManager::savePresetFile (int result, const juce::String& enteredName)
{
    if (result != 1)
        return false;

    // Trimming and removing illegal characters can leave nothing, as with a name of spaces only,
    // and such a name is refused below.
    const auto presetName = juce::File::createLegalFileName (enteredName.trim());

    if (presetName.isEmpty())
        return false;

    juce::XmlElement xml ("ZEBPRESET");
    xml.setAttribute ("product", productName);

    for (auto* p : state.processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            if (isExcluded (ranged->getParameterID()))
                continue;

            auto* child = xml.createNewChildElement ("P");
            child->setAttribute ("id", ranged->getParameterID());
            // Plain values are stored, not the 0 to 1 ones, which is the form loadPresetFile hands
            // to setPlainValue.
            child->setAttribute ("v", (double) ranged->convertFrom0to1 (ranged->getValue()));
        }
    }

    if (onPresetSaving)
        onPresetSaving (xml);

    // Name and entry change only after the write succeeded, so a failed save leaves the current
    // preset as it was. An existing file of the same name is replaced.
    const auto file = presetFileFor (presetName);

    if (file == juce::File() || ! xml.writeTo (file))
        return false;

    currentName = presetName;
    rememberEntry ({ presetName, -1, file });
    return true;
}

//==============================================================================
void PresetManager::rememberEntry (Entry entry)
{
    const juce::SpinLock::ScopedLockType scoped (lastEntryLock);
    std::swap (lastEntry, entry);
    // The replaced entry is released after the lock.
}

PresetManager::Entry PresetManager::rememberedEntry() const
{
    // The entry is copied under the lock, so callers compare names and search files without
    // holding up a thread that changes programs.
    const juce::SpinLock::ScopedLockType scoped (lastEntryLock);
    return lastEntry;
}

int PresetManager::rememberedIndex (const juce::Array<juce::File>& userFiles) const
{
    const auto entry = rememberedEntry();

    // A name set since by other means (a state blob, a host) no longer names this entry.
    if (entry.name.isEmpty() || entry.name != currentName.get())
        return -1;

    const auto numFactory = (int) factoryPrograms.size();

    if (entry.factoryIndex >= 0)
        return entry.factoryIndex < numFactory ? entry.factoryIndex : -1;

    // A file since deleted or renamed is not in the list; the result is then -1 and
    // getCurrentIndex goes on to search by name.
    const auto j = userFiles.indexOf (entry.userFile);
    return j >= 0 ? numFactory + j : -1;
}

int PresetManager::getCurrentIndex (const juce::Array<juce::File>& userFiles) const
{
    // The remembered entry settles equal names. With 17 factory programs, a user file at place 1
    // named like program 3 has index 18; a search by name alone would answer 3, and the next step
    // would go to 4.
    if (const auto remembered = rememberedIndex (userFiles); remembered >= 0)
        return remembered;

    const auto name = currentName.get();
    const auto numFactory = (int) factoryPrograms.size();

    for (int i = 0; i < numFactory; ++i)
        if (factoryPrograms[(size_t) i].name == name)
            return i;

    for (int j = 0; j < userFiles.size(); ++j)
        if (nameOf (userFiles.getReference (j)) == name)
            return numFactory + j;

    return -1;
}

void PresetManager::stepPreset (int delta)
{
    const auto userFiles = getUserPresetFiles();
    const auto numFactory = (int) factoryPrograms.size();
    const auto total = numFactory + userFiles.size();

    if (total <= 0)
        return;

    // Index and total must come from the same userFiles, or the step could land on another file.
    const auto current = getCurrentIndex (userFiles);
    // With no current preset the step goes to entry 0, whatever delta is.
    const auto next = current >= 0 ? current + delta : 0;
    // C++ remainders keep the sign of the dividend, hence the added total. With 19 entries,
    // stepping by -1 from 0 gives -1 % 19 = -1, then 18, the last entry; stepping by 1 from 18
    // gives 19 % 19 = 0.
    const auto index = (total + next % total) % total;

    if (index < numFactory)
        loadFactoryPreset (index);
    else
        loadPresetFile (userFiles[index - numFactory]);
}

juce::PopupMenu PresetManager::buildPresetMenu (const juce::Array<juce::File>& userFiles) const
{
    const auto name = currentName.get();
    const auto remembered = rememberedIndex (userFiles);
    const auto numFactory = (int) factoryPrograms.size();
    // A known entry ticks exactly one item even when names repeat; the comparison by name serves
    // only when no entry is known.
    const auto isTicked = [&] (int index, const juce::String& itemName) {
        return remembered >= 0 ? index == remembered : itemName == name;
    };
    juce::PopupMenu menu;

    menu.addSectionHeader ("FACTORY");

    for (int i = 0; i < numFactory; ++i)
    {
        const auto& programName = factoryPrograms[(size_t) i].name;
        // Ids start at 1 because a popup menu reports 0 when it is dismissed without a choice.
        menu.addItem (i + 1, programName, true, isTicked (i, programName));
    }

    if (! userFiles.isEmpty())
    {
        menu.addSectionHeader ("MY PRESETS");

        for (int j = 0; j < userFiles.size(); ++j)
        {
            const auto fileName = nameOf (userFiles.getReference (j));
            menu.addItem (firstUserItemId + j, fileName, true, isTicked (numFactory + j, fileName));
        }
    }

    menu.addSeparator();
    menu.addItem (saveItemId, "Save preset...", true, false);
    menu.addItem (openFolderItemId, "Open presets folder", true, false);
    return menu;
}

void PresetManager::showPresetMenu (juce::Component* target, std::function<void()> onChange)
{
    // This one list both builds the menu and moves into its callback, so an id still names the
    // file that was shown if the folder changes while the menu is open.
    auto userFiles = getUserPresetFiles();
    auto menu = buildPresetMenu (userFiles);

    // A menu window is no child of its target: without this it draws with JUCE's default look.
    if (target != nullptr)
        menu.setLookAndFeel (&target->getLookAndFeel());

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target),
                        makePresetMenuCallback (std::move (userFiles), target, std::move (onChange)));
}

std::function<void (int)> PresetManager::makePresetMenuCallback (juce::Array<juce::File> userFiles,
                                                                 juce::Component* target,
                                                                 std::function<void()> onChange)
{
    return [self = juce::WeakReference<PresetManager> (this), files = std::move (userFiles),
            safeTarget = juce::Component::SafePointer<juce::Component> (target), hadTarget = target != nullptr,
            onChange = std::move (onChange)] (int result) {
        // The menu can outlive the manager, so nothing of it is used before this check.
        if (self == nullptr)
            return;

        // hadTarget separates a target deleted since from one that was null from the start. The
        // chosen preset loads either way; only onChange, which may refer to the closed editor, is
        // dropped.
        const bool editorGone = hadTarget && safeTarget == nullptr;
        self->handlePresetMenuResult (result, files, safeTarget.getComponent(),
                                      editorGone ? std::function<void()>() : onChange);
    };
}

void PresetManager::handlePresetMenuResult (int result, const juce::Array<juce::File>& userFiles,
                                            juce::Component* target, const std::function<void()>& onChange)
{
    // A dismissed menu gives 0, which matches no branch and does nothing.
    if (result >= 1 && result < firstUserItemId)
    {
        loadFactoryPreset (result - 1);
        if (onChange)
            onChange();
    }
    else if (result >= firstUserItemId && result < saveItemId)
    {
        loadPresetFile (userFiles[result - firstUserItemId]);
        if (onChange)
            onChange();
    }
    else if (result == saveItemId)
    {
        // onChange is passed on, not called, since nothing is saved until the dialog is answered.
        showSaveDialog (target, onChange);
    }
    else if (result == openFolderItemId)
    {
        if (openFolder)
            openFolder (getPresetsFolder());
    }
}

std::unique_ptr<juce::AlertWindow> PresetManager::createSaveDialog (juce::Component* target) const
{
    auto dialog = std::make_unique<juce::AlertWindow> (
        "Save preset", "Name for your preset:", juce::MessageBoxIconType::NoIcon, target);

    // Before the field is added: it takes its font from the look and feel it sees then.
    if (target != nullptr)
        dialog->setLookAndFeel (&target->getLookAndFeel());

    dialog->addTextEditor ("name", initialSaveName(), {}, false);

    if (auto* field = dialog->getTextEditor ("name"); field != nullptr && saveNameFont)
    {
        // The field's original font is captured once, so each edit chooses from it and not from
        // the font picked for the previous text. The copied function keeps the dialog independent
        // of the manager.
        field->onTextChange = [field, fieldFont = field->getFont(), fontFor = saveNameFont] {
            field->applyFontToAllText (fontFor (fieldFont, field->getText()));
        };
        // Called once by hand so that the name already in the field gets its font before the first
        // edit.
        field->onTextChange();
    }

    // The value 1 is the only result savePresetFile accepts; Cancel's 0 makes it return without
    // writing.
    dialog->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}

juce::String PresetManager::initialSaveName() const
{
    const auto name = currentName.get();
    return name == "Default" ? juce::String ("My preset") : name;
}

void PresetManager::showSaveDialog (juce::Component* target, std::function<void()> onChange)
{
    // Owned by JUCE's modal manager from here; deleted after its callback has run.
    auto* dialog = createSaveDialog (target).release();
    // The text is read when the dialog is answered, not now. Should the dialog be gone, the empty
    // string makes savePresetFile refuse.
    auto enteredName = [safeDialog = juce::Component::SafePointer<juce::AlertWindow> (dialog)] {
        return safeDialog != nullptr ? safeDialog->getTextEditorContents ("name") : juce::String();
    };

    dialog->enterModalState (
        true,
        juce::ModalCallbackFunction::create (makeSaveCallback (std::move (enteredName), target, std::move (onChange))),
        true);

    focusNameField (dialog);
}

void PresetManager::focusNameField (juce::AlertWindow* dialog, int attemptsLeft)
{
    // A window manager may map the dialog, and so let it take the focus, only a little later.
    auto* field = dialog->getTextEditor ("name");

    if (field == nullptr)
        return;

    field->grabKeyboardFocus();

    if (field->hasKeyboardFocus (false))
    {
        // With the proposed name selected, typing replaces it.
        field->selectAll();
        return;
    }

    // The default of 50 retries, 20 ms apart, keeps trying for about a second. Each retry first
    // checks that the dialog still exists and is still modal, so closing it ends the chain.
    if (attemptsLeft > 0)
        juce::Timer::callAfterDelay (
            20, [safeDialog = juce::Component::SafePointer<juce::AlertWindow> (dialog), attemptsLeft] {
                if (safeDialog != nullptr && safeDialog->isCurrentlyModal())
                    focusNameField (safeDialog.getComponent(), attemptsLeft - 1);
            });
}

std::function<void (int)> PresetManager::makeSaveCallback (std::function<juce::String()> enteredName,
                                                           juce::Component* target, std::function<void()> onChange)
{
    return [self = juce::WeakReference<PresetManager> (this), enteredName = std::move (enteredName),
            safeTarget = juce::Component::SafePointer<juce::Component> (target), hadTarget = target != nullptr,
            onChange = std::move (onChange)] (int result) {
        if (self == nullptr)
            return;

        // The save stands first in the condition on purpose: the preset is written even if the
        // editor has closed, and onChange runs only after a successful write with its target still
        // there.
        if (self->savePresetFile (result, enteredName ? enteredName() : juce::String()) && onChange
            && ! (hadTarget && safeTarget == nullptr))
            onChange();
    };
}
