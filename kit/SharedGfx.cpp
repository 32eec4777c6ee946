#include "kit/SharedGfx.h"

#include "BinaryData.h"

#include <map>
#include <utility>

namespace zeb
{

namespace
{
/** Whether a face draws a character with a glyph of its own, remembered per character. A face
    hands out its empty box for a character it lacks, so its outline is compared with the one it
    gives for a code point no face maps. */
class GlyphCoverage
{
public:
    explicit GlyphCoverage (juce::Typeface::Ptr faceToTest)
        : face (std::move (faceToTest))
    {
        face->getOutlineForGlyph (0xffff, missingGlyph);
    }

    bool covers (juce::juce_wchar c)
    {
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || juce::CharacterFunctions::isWhitespace (c))
            return true;

        if (const auto known = byCharacter.find (c); known != byCharacter.end())
            return known->second;

        juce::Path outline;
        face->getOutlineForGlyph ((int) c, outline);
        return byCharacter[c] = ! outline.isEmpty() && outline != missingGlyph;
    }

    juce::Typeface& getFace() const { return *face; }

private:
    juce::Typeface::Ptr face;
    juce::Path missingGlyph;
    std::map<juce::juce_wchar, bool> byCharacter;
};

/** Poppins, with a second face for the characters that Poppins has no glyph for and the second
    face has. Glyph numbers are characters, as in JUCE's FreeType faces, so each glyph can be
    sent to the face it came from. Named after both faces: JUCE's glyph cache tells fonts apart
    by name, not by face. */
class FallbackTypeface : public juce::Typeface
{
public:
    FallbackTypeface (juce::Typeface::Ptr primaryFace, juce::Typeface::Ptr secondaryFace)
        : juce::Typeface (primaryFace->getName() + " + " + secondaryFace->getName(), primaryFace->getStyle()),
          primary (std::move (primaryFace)),
          secondary (std::move (secondaryFace))
    {
    }

    float getAscent() const override { return primary.getFace().getAscent(); }
    float getDescent() const override { return primary.getFace().getDescent(); }
    float getHeightToPointsFactor() const override { return primary.getFace().getHeightToPointsFactor(); }
    bool isHinted() const override { return primary.getFace().isHinted(); }

    float getStringWidth (const juce::String& text) override
    {
        float width = 0.0f;
        forEachRun (text, [&] (juce::Typeface& face, const juce::String& run) { width += face.getStringWidth (run); });
        return width;
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        xOffsets.add (0.0f);
        float x = 0.0f;

        forEachRun (text, [&] (juce::Typeface& face, const juce::String& run) {
            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            face.getGlyphPositions (run, runGlyphs, runOffsets);

            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                glyphs.add (runGlyphs[i]);
                xOffsets.add (x + runOffsets[i + 1]);
            }

            x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
        });
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        return faceFor ((juce::juce_wchar) glyphNumber).getOutlineForGlyph (glyphNumber, path);
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override
    {
        return faceFor ((juce::juce_wchar) glyphNumber).getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
    }

private:
    juce::Typeface& faceFor (juce::juce_wchar c)
    {
        return ! primary.covers (c) && secondary.covers (c) ? secondary.getFace() : primary.getFace();
    }

    /** Calls use (face, run) for each longest run of characters drawn by one face, in order. */
    template <typename Use>
    void forEachRun (const juce::String& text, Use&& use)
    {
        auto p = text.getCharPointer();

        while (! p.isEmpty())
        {
            const auto start = p;
            auto* face = &faceFor (*p);
            int length = 0;

            while (! p.isEmpty() && &faceFor (*p) == face)
            {
                p.getAndAdvance();
                ++length;
            }

            use (*face, juce::String (start, (size_t) length));
        }
    }

    GlyphCoverage primary, secondary;
};

/** The faces for texts that Poppins cannot draw alone, by text and weight. Lives until JUCE
    shuts its GUI part down, like the Poppins faces. Message thread only. */
class FallbackFaces : private juce::DeletedAtShutdown
{
public:
    ~FallbackFaces() override { instance = nullptr; }

    static FallbackFaces& get()
    {
        if (instance == nullptr)
            instance = new FallbackFaces();
        return *instance;
    }

    /** Null when Poppins draws every character of text, or no installed face draws any it lacks. */
    juce::Typeface::Ptr faceFor (const juce::String& text, const juce::Typeface::Ptr& poppins, int weight)
    {
        const auto key = std::make_pair (text, weight);

        if (const auto known = byText.find (key); known != byText.end())
            return known->second;

        if (byText.size() >= maxTexts)
            byText.clear();

        return byText[key] = lookUp (text, poppins, weight);
    }

private:
    FallbackFaces() = default;

    juce::Typeface::Ptr lookUp (const juce::String& text, const juce::Typeface::Ptr& poppins, int weight)
    {
        juce::Array<juce::juce_wchar> lacking;
        GlyphCoverage poppinsCoverage (poppins);

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (const auto c = p.getAndAdvance(); ! poppinsCoverage.covers (c))
                lacking.addIfNotAlreadyThere (c);

        if (lacking.isEmpty())
            return nullptr;

        // The faces chosen before come first, so that names in one script keep to one face.
        auto families = chosenFamilies;
        families.addArray (juce::Font::findAllTypefaceNames());
        families.removeDuplicates (false);

        const auto style = weight >= 2 ? "Bold" : weight == 1 ? "Medium" : "Regular";
        juce::String bestFamily;
        int bestCount = 0;

        for (const auto& family : families)
        {
            // A family without the style gives its regular face.
            GlyphCoverage coverage (juce::Typeface::createSystemTypefaceFor (juce::Font (family, style, 10.0f)));
            int count = 0;

            for (auto c : lacking)
                count += coverage.covers (c) ? 1 : 0;

            if (count > bestCount)
            {
                bestFamily = family;
                bestCount = count;

                if (count == lacking.size())
                    break;
            }
        }

        if (bestCount == 0)
            return nullptr;

        chosenFamilies.removeString (bestFamily);
        chosenFamilies.insert (0, bestFamily);

        auto& combined = combinedFaces[{ poppins.get(), bestFamily }];

        if (combined == nullptr)
            combined = new FallbackTypeface (
                poppins, juce::Typeface::createSystemTypefaceFor (juce::Font (bestFamily, style, 10.0f)));

        return combined;
    }

    static constexpr size_t maxTexts = 256;
    static inline FallbackFaces* instance = nullptr;

    std::map<std::pair<juce::String, int>, juce::Typeface::Ptr> byText;
    std::map<std::pair<juce::Typeface*, juce::String>, juce::Typeface::Ptr> combinedFaces;
    juce::StringArray chosenFamilies;
};
} // namespace

std::atomic<SharedGfx*> SharedGfx::instance { nullptr };
juce::CriticalSection SharedGfx::instanceLock;
// Read and written only while instanceLock is held, so it needs no atomic.
bool SharedGfx::creatingInstance = false;

SharedGfx::SharedGfx()
    : regularTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::PoppinsRegular_ttf,
                                                                (size_t) BinaryData::PoppinsRegular_ttfSize)),
      mediumTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::PoppinsMedium_ttf,
                                                               (size_t) BinaryData::PoppinsMedium_ttfSize)),
      boldTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::PoppinsBold_ttf,
                                                             (size_t) BinaryData::PoppinsBold_ttfSize))
{
}

SharedGfx::~SharedGfx()
{
    // A failed exchange overwrites its first argument, hence the local copy. The pointer is
    // cleared only if it still refers to this object.
    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

SharedGfx* SharedGfx::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock lock (instanceLock);

    // Another thread may have finished building while this one waited for the lock.
    if (auto* existing = instance.load())
        return existing;

    // The lock is re-entrant, so it doesn't stop the building thread from coming back here; the
    // flag does, and prevents endless recursion.
    if (creatingInstance)
        return nullptr;

    creatingInstance = true;
    // Not deleted here: the DeletedAtShutdown base has JUCE delete it at shutdown.
    auto* created = new SharedGfx();
    instance.exchange (created);
    creatingInstance = false;
    return created;
}

juce::Typeface::Ptr SharedGfx::getMediumTypeface()
{
    if (auto* gfx = getInstance())
        return gfx->mediumTypeface;

    return nullptr;
}

juce::Font makeFont (float height, int weight)
{
    juce::Typeface::Ptr typeface;

    if (weight == 1)
        typeface = SharedGfx::getMediumTypeface();
    else if (auto* gfx = SharedGfx::getInstance())
        typeface = weight >= 2 ? gfx->boldTypeface : gfx->regularTypeface;

    // JUCE 7 has no FontOptions: a font built from the typeface takes its name, style and the
    // typeface itself, with JUCE's defaults for everything else, as the options would.
    if (typeface == nullptr)
        return juce::Font (height, weight >= 2 ? juce::Font::bold : juce::Font::plain);

    // A font made from a typeface starts at JUCE's default height, so the requested one is set
    // afterwards.
    return juce::Font (typeface).withHeight (height);
}

juce::Font makeFont (float height, int weight, const juce::String& text)
{
    auto font = makeFont (height, weight);

    if (text.isEmpty() || SharedGfx::getInstance() == nullptr)
        return font;

#if JUCE_LINUX || JUCE_BSD
    // The combined face relies on glyph numbers being characters, as only the FreeType faces have it.
    if (const auto poppins = font.getTypefacePtr())
        if (auto combined = FallbackFaces::get().faceFor (text, poppins, weight))
            return juce::Font (combined).withHeight (height);
#endif

    return font;
}

juce::Font makeSymbolFont (float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain);
}

} // namespace zeb
