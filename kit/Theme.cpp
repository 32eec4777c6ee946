/*
 * Holds the light or dark switch and supplies the colours and the panel drawing that depend on it.
 * Kit painting asks getPalette and getAccents at each call and so follows a flip at the next
 * repaint, while applyTheme copies colours into a look-and-feel and has to run again after a
 * change. The choice is kept as one word in a text file.
 */
#include "kit/Theme.h"

#include "kit/UserDataFolder.h"

namespace zeb::zeb_default
{

std::atomic<bool> lightTheme { false };

namespace
{
const Palette& lightPalette()
{
    // The values fill Palette by position, so a reordered field there silently moves colours in
    // both palettes. The seventh, grid, is translucent: alpha 0x13 is 19 of 255, about 7 percent.
    static const Palette palette { juce::Colour (0xff121826), juce::Colour (0xff667085), juce::Colour (0xff9aa3b5),
                                   juce::Colour (0xffd6dce8), juce::Colour (0xffffffff), juce::Colour (0xfff5f7fc),
                                   juce::Colour (0x13141e46), juce::Colour (0xffdde2ec), juce::Colour (0xffeef1f7),
                                   juce::Colour (0xffe7ebf3), juce::Colour (0xffc6cdda), juce::Colour (0xffdfe4ed) };
    return palette;
}

const Palette& darkPalette()
{
    static const Palette palette { juce::Colour (0xffe9eef8), juce::Colour (0xff7c879a), juce::Colour (0xff4a5568),
                                   juce::Colour (0xff1c2432), juce::Colour (0xff10151f), juce::Colour (0xff0a0d14),
                                   juce::Colour (0x0effffff), juce::Colour (0xff1a2230), juce::Colour (0xff0b1018),
                                   juce::Colour (0xff070a10), juce::Colour (0xff2b3546), juce::Colour (0xff151c28) };
    return palette;
}
} // namespace

const Palette& getPalette()
{
    // The reference stays with the palette chosen now; one kept across a theme flip would still
    // show the old colours.
    return lightTheme.load() ? lightPalette() : darkPalette();
}

Accents& getAccents()
{
    // Callers share this one object, so an assignment through the reference shows at the next
    // paint, but the look-and-feel needs a new applyTheme call.
    static Accents accents { juce::Colour (0xff24c9ff), juce::Colour (0xffb46bff) };
    return accents;
}

void applyTheme (juce::LookAndFeel_V4& lookAndFeel)
{
    const auto& p = getPalette();
    const auto& a = getAccents();
    const auto light = lightTheme.load();
    // Menus and alert windows share this colour. It equals panelTop in the light theme but
    // controlFill in the dark one, so no single palette field would do.
    const auto menuBackground = light ? juce::Colour (0xffffffff) : juce::Colour (0xff0b1018);

    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    lookAndFeel.setColour (juce::PopupMenu::textColourId, p.text);
    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, a.primary.withAlpha (light ? 0.18f : 0.22f));
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, p.text);
    lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, p.textSecondary);
    lookAndFeel.setColour (juce::Label::textColourId, p.text);
    lookAndFeel.setColour (juce::TextEditor::textColourId, p.text);
    lookAndFeel.setColour (juce::TextEditor::backgroundColourId, p.controlFill);
    lookAndFeel.setColour (juce::TextEditor::outlineColourId, p.outline);
    lookAndFeel.setColour (juce::TextEditor::focusedOutlineColourId, a.primary);
    // The cast selects the 0 to 255 overload of withAlpha; 0x59 is 89, about 35 percent.
    lookAndFeel.setColour (juce::TextEditor::highlightColourId, a.primary.withAlpha ((juce::uint8) 0x59));
    lookAndFeel.setColour (juce::CaretComponent::caretColourId, a.primary);
    lookAndFeel.setColour (juce::TextButton::textColourOffId, p.text);
    lookAndFeel.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    // Fully transparent, so no frame appears around a slider's text box.
    lookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    lookAndFeel.setColour (juce::AlertWindow::backgroundColourId, menuBackground);
    lookAndFeel.setColour (juce::AlertWindow::textColourId, p.text);
    lookAndFeel.setColour (juce::AlertWindow::outlineColourId, a.primary);
}

// The layers go on from back to front, each partly covering the one before, so their order
// matters.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    const auto& p = getPalette();
    const auto light = lightTheme.load();
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    g.setColour (juce::Colours::black.withAlpha (light ? 0.06f : 0.28f));
    // The shadow leaves the area: 2 px at each side and 8 px below, since it starts 4 px lower and
    // is 4 px taller. A parent that clips tightly cuts it off.
    g.fillRoundedRectangle (x - 2.0f, y + 4.0f, juce::jmax (0.0f, w + 4.0f), juce::jmax (0.0f, h + 4.0f),
                            cornerRadius + 2.0f);

    g.setGradientFill (juce::ColourGradient (p.panelTop, 0.0f, y, p.panelBottom, 0.0f, y + h, false));
    g.fillRoundedRectangle (area, cornerRadius);

    g.setColour (p.outline);
    // The half pixel inset keeps the 1 px stroke sharp and inside the area.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), cornerRadius,
                            1.0f);

    g.setColour (light ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 10));
    // Stops short of both ends by the corner radius so that the line doesn't stick out past the
    // rounded corners.
    g.drawLine (x + cornerRadius, y + 1.0f, x + w - cornerRadius, y + 1.0f, 1.0f);
}

void repaintTree (juce::Component& component)
{
    component.repaint();

    for (auto* child : component.getChildren())
        repaintTree (*child);
}

juce::File getThemeFile()
{
    return getUserDataFile ("theme.txt");
}

void readThemeFile()
{
    const auto file = getThemeFile();

    // Without a file the current theme stays. " Light " counts as light after trimming, and any
    // other text, even an empty one, selects dark.
    if (file.existsAsFile())
        lightTheme.store (loadSettingsText (file).trim().equalsIgnoreCase ("light"));
}

bool writeThemeFile (bool light)
{
    // Leaves lightTheme as it is; a caller that flips the theme has to store the flag as well.
    return saveSettingsText (getThemeFile(), light ? "light" : "dark");
}

} // namespace zeb::zeb_default
