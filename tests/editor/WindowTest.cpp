// The editor in a real window on a display (run under xvfb-run): its own timer ticks, its menus
// and the save dialog open, and closing the editor with any of them open touches nothing deleted.
#include "EditorFixture.h"
#include "MessageLoop.h"
#include "common/TemporaryHome.h"
#include "common/X11Errors.h"
#include "editor/VarnEditor.h"
#include "kit/Theme.h"
#include "kit/WidgetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display";
        ASSERT_TRUE (ignoreX11Errors());
        editortest::runTone (processor, 16);
        open();
    }

    void TearDown() override
    {
        editor.reset();
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);
    }

    void open()
    {
        editor = std::make_unique<VarnEditor> (processor);
        showInWindow (*editor);
    }

    VarnContent& content() { return *editor->getContent(); }

    /** The pop-up menu on the desktop, the one desktop window that is no editor, if one shows. */
    static juce::Component* shownMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i);
                dynamic_cast<juce::AudioProcessorEditor*> (c) == nullptr && c->isShowing())
                return c;
        return nullptr;
    }

    /** The pop-up menu, once it shows (waiting up to ten seconds). */
    static juce::Component* openMenuWindow()
    {
        pumpUntil ([] { return shownMenuWindow() != nullptr; });
        return shownMenuWindow();
    }

    /** Picks the n-th selectable item with the keyboard, as a user would. */
    static void choose (juce::Component& menu, int n)
    {
        for (int i = 0; i < n; ++i)
            menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    VarnProcessor processor;
    std::unique_ptr<VarnEditor> editor;
};
} // namespace

TEST_F (WindowTest, TimerTicksDriveTheContentOnScreen)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    processor.applyCharacter (4);
    const auto& spectrum = content().display.outputSpectrum;
    pumpUntil ([&] {
        return content().charButtons[3]->active && content().inMeter.getLevel() > 0.0f
               && *std::max_element (spectrum.begin(), spectrum.end()) > -60.0f;
    });

    EXPECT_TRUE (content().charButtons[3]->active);
    EXPECT_GT (content().inMeter.getLevel(), 0.0f);
    EXPECT_GT (*std::max_element (content().display.outputSpectrum.begin(), content().display.outputSpectrum.end()),
               -60.0f);
}

TEST_F (WindowTest, APresetChosenAfterTheEditorClosedLoadsAndTouchesNothingDeleted)
{
    processor.presetManager.loadFactoryPreset (2);
    content().onPresetBoxClicked();
    auto* menu = openMenuWindow();
    ASSERT_NE (menu, nullptr);
    const juce::Component::SafePointer<juce::Component> safeMenu (menu);

    editor.reset(); // the host closes the editor; the menu stays up
    pumpMessages (100);
    ASSERT_NE (safeMenu.getComponent(), nullptr);

    choose (*safeMenu, 1); // the first program, "Default"
    pumpUntil ([&] { return safeMenu.getComponent() == nullptr; });
    EXPECT_EQ (safeMenu.getComponent(), nullptr);
    EXPECT_EQ (processor.presetManager.currentName.get(), "Default");

    open(); // and a new editor works as before
    EXPECT_EQ (content().header.presetBox.getPresetName(), "Default");
}

TEST_F (WindowTest, TheWebSiteChosenAfterTheEditorClosedStillOpens)
{
    int opened = 0;
    content().launchWebSite = [&] (const juce::URL& url) {
        EXPECT_EQ (url.toString (false), "https://dunmere.example");
        ++opened;
    };
    content().header.menuButton.onClick();
    auto* menu = openMenuWindow();
    ASSERT_NE (menu, nullptr);
    const juce::Component::SafePointer<juce::Component> safeMenu (menu);

    editor.reset();
    pumpMessages (100);
    ASSERT_NE (safeMenu.getComponent(), nullptr);
    choose (*safeMenu, 1);
    pumpUntil ([&] { return opened > 0; });
    pumpMessages (50);
    EXPECT_EQ (opened, 1);
}

TEST_F (WindowTest, SavingAfterTheEditorClosedStillSavesAndTouchesNothingDeleted)
{
    auto& presets = processor.presetManager;
    presets.handlePresetMenuResult (5000, {}, &content().header.presetBox, content().makePresetChangedCallback());
    pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; });

    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "My preset");
    const juce::Component::SafePointer<juce::Component> safeDialog (dialog);

    editor.reset(); // the host closes the editor while the dialog is open
    pumpMessages (50);
    ASSERT_NE (safeDialog.getComponent(), nullptr);
    safeDialog->exitModalState (1);
    pumpUntil ([&] { return safeDialog.getComponent() == nullptr; });

    EXPECT_EQ (safeDialog.getComponent(), nullptr);
    EXPECT_EQ (presets.currentName.get(), "My preset");
    EXPECT_TRUE (PresetManager::getPresetsFolder().getChildFile ("My preset.zebp").existsAsFile());
}

TEST_F (WindowTest, AHostMayCloseTheEditorBetweenTicksAndOpenTwo)
{
    VarnProcessor other;
    VarnEditor second (other);
    second.addToDesktop (0);
    second.setVisible (true);

    // Close from a message that arrives among the timer's.
    juce::MessageManager::callAsync ([this] { editor.reset(); });
    pumpUntil ([&] { return editor == nullptr && second.getContent()->shownCharacter != -1; });
    EXPECT_EQ (editor, nullptr);
    EXPECT_NE (second.getContent()->shownCharacter, -1); // the other editor kept ticking

    open();
    editor->setSize (660, 420);
    pumpMessages (100);
    editor->setSize (1760, 1120);
    pumpMessages (100);
    EXPECT_EQ (editor->getWidth(), 1760);
}

TEST_F (WindowTest, EachMenuOpensAtTheControlClickedAtAnySize)
{
    auto& header = content().header;
    const struct
    {
        const char* name;
        juce::Component& control;
    } cases[] = { { "preset box", header.presetBox }, { "gear", header.menuButton } };

    for (const int width : { 1100, 660 })
    {
        editor->setSize (width, width * 7 / 11);
        pumpMessages (100);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << c.name << " at width " << width);
            c.control.mouseUp (mouseAt (c.control, 5.0f, 5.0f));
            auto* menu = openMenuWindow();
            ASSERT_NE (menu, nullptr);

            // JUCE sets a menu against its target: under or over it, flush with one of its sides.
            const auto m = menu->getScreenBounds();
            const auto t = c.control.getScreenBounds();
            EXPECT_TRUE (m.getY() == t.getBottom() || m.getBottom() == t.getY())
                << m.toString() << " / " << t.toString();
            EXPECT_TRUE (m.getX() == t.getX() || m.getRight() == t.getRight()) << m.toString() << " / " << t.toString();

            juce::PopupMenu::dismissAllActiveMenus();
            pumpUntil ([] { return shownMenuWindow() == nullptr; });
        }
    }
}
