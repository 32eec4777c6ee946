#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace editortest
{
/** One text a paint routine drew, read back from its glyphs. Spaces draw no glyph, so `text`
    holds none. x values are glyph origins in the painted component's coordinates. */
struct DrawnText
{
    juce::String text;
    float firstX = 0.0f, lastX = 0.0f, baseline = 0.0f;

    float centreX() const { return (firstX + lastX) / 2.0f; }
};

/** A text without its spaces, to compare with what DrawnText can read back. */
inline juce::String withoutSpaces (const juce::String& text)
{
    return text.removeCharacters (" ");
}

namespace detail
{
struct ImageHolder
{
    ImageHolder (int w, int h)
        : image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true, juce::SoftwareImageType())
    {
    }
    juce::Image image;
};

// Renders as usual and notes every glyph with the font it was drawn in.
class GlyphRecorder : private ImageHolder, public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Glyph
    {
        int number;
        juce::Font font;
        float x, y;
    };

    GlyphRecorder (int w, int h)
        : ImageHolder (w, h),
          juce::LowLevelGraphicsSoftwareRenderer (image)
    {
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        glyphs.push_back ({ glyphNumber, getFont(), t.mat02, t.mat12 });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    std::vector<Glyph> glyphs;
};

// The character a glyph number stands for in a font's typeface, among the characters the
// editor's texts use; '?' for any other.
inline juce::juce_wchar characterOf (const juce::Font& font, int glyphNumber)
{
    static std::map<juce::String, std::map<int, juce::juce_wchar>> tables;
    auto typeface = font.getTypefacePtr();
    if (typeface == nullptr)
        return '?';

    const auto key = typeface->getName() + "/" + typeface->getStyle();
    auto& table = tables[key];

    if (table.empty())
    {
        juce::Array<juce::juce_wchar> candidates;
        for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
            candidates.add (c);
        candidates.add (0xc1);   // Á
        candidates.add (0x2212); // minus sign

        for (auto c : candidates)
        {
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            typeface->getGlyphPositions (juce::String::charToString (c), numbers, offsets);
            if (numbers.size() == 1)
                table.emplace (numbers[0], c);
        }
    }

    const auto found = table.find (glyphNumber);
    return found != table.end() ? found->second : (juce::juce_wchar) '?';
}
} // namespace detail

/** Paints into a w x h image and returns the texts drawn, in drawing order. Glyphs on one
    baseline whose origins lie closer than 2.5 font heights form one text: the word gaps of a
    tracked caption stay inside a text, two captions or readouts side by side do not. */
inline std::vector<DrawnText> drawnTexts (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    detail::GlyphRecorder recorder (w, h);
    {
        juce::Graphics g (recorder);
        paint (g);
    }

    std::vector<DrawnText> texts;
    const detail::GlyphRecorder::Glyph* previous = nullptr;

    for (const auto& glyph : recorder.glyphs)
    {
        const bool continues = previous != nullptr && std::abs (glyph.y - previous->y) < 0.5f && glyph.x > previous->x
                               && glyph.x - previous->x < 2.5f * glyph.font.getHeight();
        if (! continues)
            texts.push_back ({ {}, glyph.x, glyph.x, glyph.y });

        texts.back().text += juce::String::charToString (detail::characterOf (glyph.font, glyph.number));
        texts.back().lastX = glyph.x;
        previous = &glyph;
    }

    return texts;
}

/** What a component's own paint draws (its children not included). */
inline std::vector<DrawnText> drawnTexts (juce::Component& c)
{
    return drawnTexts (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paint (g); });
}

inline std::vector<juce::String> textsOf (const std::vector<DrawnText>& drawn)
{
    std::vector<juce::String> texts;
    for (const auto& d : drawn)
        texts.push_back (d.text);
    return texts;
}
} // namespace editortest
