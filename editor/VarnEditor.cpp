#include "editor/VarnEditor.h"

#include "kit/Theme.h"

VarnEditor::VarnEditor (VarnProcessor& processorToUse)
    : zeb::zeb_default::ScaledEditor (processorToUse)
{
    auto& accents = zeb::zeb_default::getAccents();
    accents.primary = juce::Colour (0xff3ff0c4);
    accents.secondary = juce::Colour (0xffff4fd8);
    zeb::zeb_default::applyTheme (lookAndFeel);
    lightThemeApplied = zeb::zeb_default::lightTheme.load();

    ownedContent = std::make_unique<VarnContent> (processorToUse, [this] { themeChanged(); });
    setContent (ownedContent.get());
}

VarnEditor::~VarnEditor()
{
    stopTimer();

    // A menu or the save dialog opened here may outlive the editor: it falls back to JUCE's own
    // look before the look and feel that goes with the editor is deleted.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* popup = desktop.getComponent (i); popup != this && &popup->getLookAndFeel() == &lookAndFeel)
            popup->setLookAndFeel (nullptr);

    // Written here, once: the content goes before the base destructor would write it.
    if (sizeSavePending)
    {
        writeWindowWidth();
        sizeSavePending = false;
    }

    if (content != nullptr)
    {
        removeChildComponent (content);
        content = nullptr;
    }

    ownedContent.reset();
}

void VarnEditor::onTimerTick()
{
    // A flip in another editor of the process reaches this one's menus, dialog and paint too.
    if (zeb::zeb_default::lightTheme.load() != lightThemeApplied)
        themeChanged();

    if (ownedContent != nullptr)
        ownedContent->tick();
}

void VarnEditor::themeChanged()
{
    zeb::zeb_default::applyTheme (lookAndFeel);
    lightThemeApplied = zeb::zeb_default::lightTheme.load();
    sendLookAndFeelChange();
    repaint();

    if (content != nullptr)
        zeb::zeb_default::repaintTree (*content);
}

// A member of the processor, defined here so that processor/ never includes the editor.
juce::AudioProcessorEditor* VarnProcessor::createEditor()
{
    return new VarnEditor (*this);
}
