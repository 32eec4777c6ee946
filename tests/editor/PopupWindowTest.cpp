// The preset menu, the header menu and the "Save preset" dialog on a display (under xvfb-run):
// they draw with the editor's look and its theme, and the dialog's name field takes the keys and
// shows names in scripts that its font lacks.
#include "MessageLoop.h"
#include "common/TemporaryHome.h"
#include "common/X11Errors.h"
#include "editor/VarnEditor.h"
#include "kit/KitFixture.h"
#include "kit/Theme.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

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
        showInWindow (*editor);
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

    /** The menu that `open` shows, once it has painted. Without a window manager the process may
        not hold the X focus yet, and a menu then closes itself: the editor takes the focus and the
        menu is opened again, a few times at most. */
    juce::Component* openShownMenu (const std::function<void()>& open)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            open();
            juce::Component::SafePointer<juce::Component> menu (openPopup());
            pumpMessages (50);
            if (menu != nullptr && menu->isShowing())
                return menu.getComponent();
            closePopups();
        }
        return nullptr;
    }

    void closePopups()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        pumpMessages (100);
        // The next menu would close itself if no window of the process held the focus.
        if (editor != nullptr)
            editor->grabKeyboardFocus();
        pumpMessages (20);
    }

    juce::AlertWindow* openSaveDialog()
    {
        processor.presetManager.handlePresetMenuResult (5000, {}, &content().header.presetBox,
                                                        content().makePresetChangedCallback());
        return dynamic_cast<juce::AlertWindow*> (openPopup());
    }

    static juce::Image render (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds()); }

    /** The dialog's name field after it was offered `offered` and the user typed `typed` over it
        (when not empty), rendered as shown and then in the font that the look and feel gave the
        field. Without the caret, which blinks. */
    std::pair<juce::Image, juce::Image> renderNameField (const juce::String& offered, const juce::String& typed)
    {
        processor.presetManager.currentName = offered;
        auto* dialog = openSaveDialog();
        if (dialog == nullptr)
            return {};
        pumpMessages (100);

        auto* field = dialog->getTextEditor ("name");
        auto* peer = dialog->getPeer();
        if (field == nullptr || peer == nullptr)
            return {};
        for (auto c : typed)
            peer->handleKeyPress (juce::KeyPress ((int) c, 0, c));
        pumpMessages (50);
        EXPECT_EQ (field->getText(), typed.isEmpty() ? offered : typed);

        field->setCaretVisible (false);
        const auto shown = render (*field);
        field->applyFontToAllText (dialog->getLookAndFeel().getAlertWindowMessageFont());
        const auto inLookFont = render (*field);
        closePopups();
        return { shown, inLookFont };
    }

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
            auto* menu = openShownMenu (openMenu);
            ASSERT_NE (menu, nullptr);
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

        auto* menu = openShownMenu ([this] { content().onPresetBoxClicked(); });
        ASSERT_NE (menu, nullptr);
        const auto image = render (*menu);
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 8, image.getHeight() / 2),
                   juce::Colour (light ? 0xffffffff : 0xff0b1018));
        closePopups();
    }
}

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

const auto han = utf8 ("\xe5\xb7\xa8\xe4\xba\xba\xe4\xb9\x8b\xe5\xa3\xb0");          // 巨人之声
const auto hanReordered = utf8 ("\xe4\xb9\x8b\xe5\xa3\xb0\xe5\xb7\xa8\xe4\xba\xba"); // 之声巨人
const auto kana = utf8 ("\xe3\x81\x93\xe3\x81\xb0\xe3\x82\x84");                     // こばや
const auto kanaReordered = utf8 ("\xe3\x82\x84\xe3\x81\xb0\xe3\x81\x93");            // やばこ
const auto hangul = utf8 ("\xeb\xaa\xa9\xec\x86\x8c\xeb\xa6\xac");                   // 목소리
const auto hangulReordered = utf8 ("\xeb\xa6\xac\xec\x86\x8c\xeb\xaa\xa9");          // 리소목
} // namespace

TEST_F (PopupWindowTest, TheNameFieldShowsLatinNamesInTheLooksFont)
{
    // Offered, typed over a Latin or a CJK name: the field follows its text back to that font.
    const std::pair<juce::String, juce::String> cases[] = {
        { "Giant", {} },    { "My preset", {} }, { utf8 ("Caf\xc3\xa9 Se\xc3\xb1or"), {} },
        { "Robot", "Bot" }, { han, "Giant" },    { kana, "A-B_c (1)" },
    };

    for (const auto& [offered, typed] : cases)
    {
        SCOPED_TRACE (offered + " / " + typed);
        const auto [shown, inLookFont] = renderNameField (offered, typed);
        ASSERT_TRUE (shown.isValid());
        EXPECT_EQ (kittest::maxDifference (shown, inLookFont), 0);
    }
}

TEST_F (PopupWindowTest, TheNameFieldShowsCjkNamesWithRealGlyphs)
{
    // Each name against the same characters in another order: empty boxes would draw both alike.
    struct Case
    {
        juce::String offered, typed, offeredOther, typedOther;
    };
    const Case cases[] = {
        { han, {}, hanReordered, {} },
        { "Giant " + kana, {}, "Giant " + kanaReordered, {} },
        { "Robot", hangul, "Robot", hangulReordered },
        { "Giant", "Giant " + han, "Giant", "Giant " + hanReordered },
        { han, hangul, han, hangulReordered },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offered + " / " + c.typed);
        const auto shown = renderNameField (c.offered, c.typed).first;
        const auto other = renderNameField (c.offeredOther, c.typedOther).first;
        ASSERT_TRUE (shown.isValid() && other.isValid());
        EXPECT_GT (kittest::maxDifference (shown, other), 100);
    }
}
