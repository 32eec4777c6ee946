#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zeb::zeb_default
{
// The rounded box that the header's controls share: controlFill body, 1 px border in the accent
// while hovered, else in outline. w and h are the control's size.
void drawControlFrame (juce::Graphics& g, float w, float h, bool hovered);

/** A square header button drawing one icon: a left or right chevron, or a gear. */
class IconButton : public juce::Component
{
public:
    enum Kind
    {
        previous = 0,
        next = 1,
        menu = 2
    };

    explicit IconButton (Kind kindToUse);
    ~IconButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    // Fires only when the press ends inside the button.
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;
    const Kind kind;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

/** The light or dark switch: each mouse-up flips lightTheme and rewrites theme.txt. */
class ThemeToggle : public juce::Component
{
public:
    ThemeToggle();
    ~ThemeToggle() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Called after every flip, once the file has been written.
    std::function<void()> onChange;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeToggle)
};

/** Caption "PRESET", the current preset name and a ▾ mark; a mouse-up opens the preset menu. */
class PresetBox : public juce::Component
{
public:
    PresetBox();
    ~PresetBox() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Sets the preset name shown (not the component's own name); repaints only on a change.
    void setName (const juce::String& newName) override;
    void paint (juce::Graphics&) override;

    const juce::String& getPresetName() const noexcept { return presetName; }

    std::function<void()> onClick;

private:
    juce::String presetName { "Default" };
    juce::String caption { "PRESET" };
    float captionWidth = 54.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
} // namespace zeb::zeb_default
