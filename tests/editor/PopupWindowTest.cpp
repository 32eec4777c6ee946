// The preset menu, the header menu and the "Save preset" dialog on a display (under xvfb-run):
// they draw with the editor's look and its theme, and the dialog's name field takes the keys.
#include "MessageLoop.h"
#include "common/TemporaryHome.h"
#include "common/X11Errors.h"
#include "editor/VarnEditor.h"
#include "kit/Theme.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class PopupWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display";
        ASSERT_TRUE (ignoreX11Errors());
        editor = std::make_unique<VarnEditor> (processor);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (100);
        // Without a window manager nothing hands out the focus, and a menu closes itself while
        // no component of the process has it.
        editor->setWantsKeyboardFocus (true);
        editor->grabKeyboardFocus();
        pumpMessages (20);
    }

    void TearDown() override
    {
        closePopups();
        editor.reset();
        zeb::zeb_default::lightTheme = false;
    }

    VarnContent& content() { return *editor->getContent(); }

    /** Flips the theme as the header's toggle does when the flag differs from light. */
    void setTheme (bool light)
    {
        if (zeb::zeb_default::lightTheme.load() == light)
            return;
        zeb::zeb_default::lightTheme = light;
        content().header.themeToggle.onChange();
    }

    /** The one showing desktop window that is no editor, once it shows (up to a second). */
    static juce::Component* openPopup()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int wait = 0; wait < 100; ++wait, pumpMessages (10))
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i);
                    dynamic_cast<juce::AudioProcessorEditor*> (c) == nullptr && c->isShowing())
                    return c;
        return nullptr;
    }

    static void closePopups()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        pumpMessages (100);
    }

    juce::AlertWindow* openSaveDialog()
    {
        processor.presetManager.handlePresetMenuResult (5000, {}, &content().header.presetBox,
                                                        content().makePresetChangedCallback());
        return dynamic_cast<juce::AlertWindow*> (openPopup());
    }

    static juce::Image render (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds()); }

    VarnProcessor processor;
    std::unique_ptr<VarnEditor> editor;
};
} // namespace

TEST_F (PopupWindowTest, MenusAndTheSaveDialogOpenInTheCurrentTheme)
{
    // Dark, then light and dark again: each flip reaches the next one opened.
    for (bool light : { false, true, false })
    {
        setTheme (light);
        const juce::Colour background (light ? 0xffffffff : 0xff0b1018);
        const juce::Colour fieldFill (light ? 0xffeef1f7 : 0xff0b1018);
        SCOPED_TRACE (light ? "light" : "dark");

        const std::function<void()> openers[] = { [this] { content().onPresetBoxClicked(); },
                                                  [this] { content().header.menuButton.onClick(); } };
        for (const auto& openMenu : openers)
        {
            openMenu();
            auto* menu = openPopup();
            ASSERT_NE (menu, nullptr);
            pumpMessages (50);
            const auto image = render (*menu);
            // The right end of the middle row holds no text, tick or highlight.
            EXPECT_EQ (image.getPixelAt (image.getWidth() - 8, image.getHeight() / 2), background);
            closePopups();
        }

        auto* dialog = openSaveDialog();
        ASSERT_NE (dialog, nullptr);
        pumpMessages (50);
        const auto image = render (*dialog);
        auto* field = dialog->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (image.getPixelAt (8, field->getBounds().getCentreY()), background);
        EXPECT_EQ (image.getPixelAt (field->getRight() - 8, field->getBounds().getCentreY()), fieldFill);
        closePopups();
    }
}

TEST_F (PopupWindowTest, TypingInTheSaveDialogReplacesTheOfferedName)
{
    processor.presetManager.loadFactoryPreset (5);
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);
    pumpMessages (100);

    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->hasKeyboardFocus (false));
    EXPECT_EQ (field->getHighlightedText(), "Robot");

    // Keys as the display delivers them to the dialog's window.
    auto* peer = dialog->getPeer();
    ASSERT_NE (peer, nullptr);
    for (auto c : juce::String ("Bot"))
        peer->handleKeyPress (juce::KeyPress ((int) c, 0, c));
    EXPECT_EQ (field->getText(), "Bot");

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (100);
    EXPECT_EQ (processor.presetManager.currentName.get(), "Bot");
    EXPECT_TRUE (PresetManager::getPresetsFolder().getChildFile ("Bot.zebp").existsAsFile());
}

TEST_F (PopupWindowTest, AFlipInAnotherEditorReachesThisOnesMenus)
{
    VarnProcessor otherProcessor;
    VarnEditor other (otherProcessor);
    other.addToDesktop (0);
    other.setVisible (true);
    pumpMessages (100);

    for (bool light : { true, false })
    {
        SCOPED_TRACE (light ? "light" : "dark");
        zeb::zeb_default::lightTheme = light;
        other.getContent()->header.themeToggle.onChange(); // flipped in the other editor
        pumpMessages (100);                                // a few of this editor's ticks

        content().onPresetBoxClicked();
        auto* menu = openPopup();
        ASSERT_NE (menu, nullptr);
        pumpMessages (50);
        const auto image = render (*menu);
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 8, image.getHeight() / 2),
                   juce::Colour (light ? 0xffffffff : 0xff0b1018));
        closePopups();
    }
}
