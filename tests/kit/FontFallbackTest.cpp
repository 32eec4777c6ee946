// Texts in scripts that Poppins lacks are drawn with an installed face that has them; every
// other text stays in Poppins, pixel for pixel. The faces for Chinese, Japanese and Korean come
// from Debian's fonts-droid-fallback and fonts-lexi-gulim, which `make deps` installs.
#include "kit/HeaderControls.h"
#include "kit/KitFixture.h"
#include "kit/LookAndFeel.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/WidgetFixture.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

juce::String reversed (const juce::String& text)
{
    juce::String result;
    for (int i = text.length(); --i >= 0;)
        result += juce::String::charToString (text[i]);
    return result;
}

/** The characters of text for which the font's face gives no outline of its own, that is an
    empty one or the one it gives for a code point no face maps (its empty box). */
juce::String charactersWithoutGlyph (const juce::Font& font, const juce::String& text)
{
    auto* face = font.getTypefacePtr().get();
    juce::Path box;
    face->getOutlineForGlyph (0xffff, box);

    juce::String missing;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        juce::Path outline;
        face->getOutlineForGlyph ((int) c, outline);
        if (c != ' ' && (outline.isEmpty() || outline == box))
            missing += juce::String::charToString (c);
    }
    return missing;
}

juce::Image renderBox (const juce::String& name)
{
    zeb::zeb_default::PresetBox box;
    box.setBounds (0, 0, 260, 34);
    box.setName (name);
    return box.createComponentSnapshot (box.getLocalBounds());
}

juce::Image renderText (const juce::Font& font, const juce::String& text)
{
    return kittest::render (300, 24, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawText (text, juce::Rectangle<int> (2, 0, 296, 24), juce::Justification::centredLeft, true);
    });
}

const auto han = utf8 ("\xe5\xb7\xa8\xe4\xba\xba\xe4\xb9\x8b\xe5\xa3\xb0");                          // 巨人之声
const auto kana = utf8 ("\xe3\x81\x93\xe3\x81\xb0\xe3\x82\x84\xe3\x81\x97\xe3\x81\xae\xe5\xa3\xb0"); // こばやしの声
const auto hangul = utf8 ("\xeb\xaa\xa9\xec\x86\x8c\xeb\xa6\xac");                                   // 목소리
} // namespace

TEST (FontFallback, LatinTextsDrawExactlyAsPoppins)
{
    const juce::String texts[] = { "Giant",
                                   "Deep Trap Voice 2",
                                   utf8 ("Caf\xc3\xa9 Se\xc3\xb1or \xc3\x80\xc3\x9f\xc3\xb8"), // Café Señor Àßø
                                   "A-B_c.d (1) & [x] 100%",
                                   "x",
                                   juce::String::repeatedString ("W", 128),
                                   {} };

    for (int weight : { 0, 1, 2 })
        for (const auto& text : texts)
        {
            SCOPED_TRACE (text + " / " + juce::String (weight));
            const auto plain = zeb::makeFont (12.0f, weight);
            const auto forText = zeb::makeFont (12.0f, weight, text);
            EXPECT_EQ (forText.getTypefacePtr(), plain.getTypefacePtr());
            EXPECT_EQ (kittest::maxDifference (renderText (forText, text), renderText (plain, text)), 0);
        }
}

TEST (FontFallback, NamesInCjkDrawRealGlyphsInThePresetBox)
{
    ScopedTheme dark (false);
    // Each name with the same number of characters in another order or of another kind: boxes
    // would draw both alike.
    const std::pair<juce::String, juce::String> names[] = {
        { han, reversed (han) },
        { kana, reversed (kana) },
        { hangul, reversed (hangul) },
        { "Giant " + han, "Giant " + reversed (han) },
        { juce::String::repeatedString (han, 32), juce::String::repeatedString (reversed (han), 32) },
        { han.substring (0, 1), han.substring (1, 2) },
    };

    for (const auto& [name, other] : names)
    {
        SCOPED_TRACE (name.substring (0, 12));
        // Poppins alone would draw empty boxes for all of them.
        ASSERT_FALSE (charactersWithoutGlyph (zeb::makeFont (12.0f, 0), name).isEmpty());

        const auto font = zeb::makeFont (12.0f, 0, name);
        EXPECT_EQ (charactersWithoutGlyph (font, name), "")
            << "no installed face draws these (make deps installs fonts-droid-fallback and fonts-lexi-gulim)";

        // With real glyphs the other name draws something else, and the name draws ink where an
        // empty name leaves none.
        const auto box = renderBox (name);
        EXPECT_GT (kittest::maxDifference (box, renderBox (other)), 100);
        EXPECT_GT (kittest::maxDifference (box, renderBox ({})), 100);
    }
}

TEST (FontFallback, EveryWeightFindsAFaceAndKeepsIt)
{
    for (int weight : { 0, 1, 2 })
    {
        SCOPED_TRACE (weight);
        const auto first = zeb::makeFont (11.0f, weight, kana);
        EXPECT_EQ (charactersWithoutGlyph (first, kana), "");
        EXPECT_FLOAT_EQ (first.getHeight(), 11.0f);

        // Looked up once: the same text gets the same face again, at any height.
        EXPECT_EQ (zeb::makeFont (20.0f, weight, kana).getTypefacePtr(), first.getTypefacePtr());
    }
}

TEST (FontFallback, MenuItemsDrawTheirTextInTheFaceItNeeds)
{
    ScopedTheme dark (false);
    zeb::zeb_default::LookAndFeel lookAndFeel;
    zeb::zeb_default::applyTheme (lookAndFeel);
    const juce::Rectangle<int> area (0, 0, 220, 24);

    const auto item = [&] (const juce::String& text, bool highlighted, bool ticked, bool viaJuce) {
        return kittest::render (area.getWidth(), area.getHeight(), [&] (juce::Graphics& g) {
            if (viaJuce)
                lookAndFeel.juce::LookAndFeel_V4::drawPopupMenuItem (g, area, false, true, highlighted, ticked, false,
                                                                     text, {}, nullptr, nullptr);
            else
                lookAndFeel.drawPopupMenuItem (g, area, false, true, highlighted, ticked, false, text, {}, nullptr,
                                               nullptr);
        });
    };

    for (bool highlighted : { false, true })
        for (bool ticked : { false, true })
        {
            SCOPED_TRACE (juce::String (highlighted ? "highlighted" : "plain") + (ticked ? ", ticked" : ""));

            for (const auto& text : { juce::String ("Giant"), juce::String ("Save preset..."), utf8 ("Caf\xc3\xa9") })
                EXPECT_EQ (kittest::maxDifference (item (text, highlighted, ticked, false),
                                                   item (text, highlighted, ticked, true)),
                           0)
                    << text;

            // Pairs of the same characters in another order: in Poppins alone both draw the same boxes.
            const std::pair<juce::String, juce::String> pairs[] = { { han, reversed (han) },
                                                                    { kana, reversed (kana) },
                                                                    { "Giant " + han, "Giant " + reversed (han) } };
            for (const auto& [text, shuffled] : pairs)
            {
                SCOPED_TRACE (text);
                ASSERT_EQ (kittest::maxDifference (item (text, highlighted, ticked, true),
                                                   item (shuffled, highlighted, ticked, true)),
                           0);
                const auto drawn = item (text, highlighted, ticked, false);
                EXPECT_GT (kittest::maxDifference (drawn, item (shuffled, highlighted, ticked, false)), 100);

                // The tick and the highlight stay where JUCE puts them.
                const auto blank = item ({}, highlighted, ticked, true);
                const juce::Rectangle<int> tickArea (0, 0, 22, 24);
                EXPECT_EQ (kittest::maxDifference (drawn.getClippedImage (tickArea), blank.getClippedImage (tickArea)),
                           0);
            }
        }
}
