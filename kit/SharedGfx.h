#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace zeb
{

/** The process-wide holder of the kit's typefaces and logo images. Message thread only. */
class SharedGfx : public juce::DeletedAtShutdown
{
public:
    ~SharedGfx() override;

    /** The one instance, created on first use; null when called while the instance is being built. */
    static SharedGfx* getInstance();

    /** A new reference to the medium face (null only while the instance cannot exist). */
    static juce::Typeface::Ptr getMediumTypeface();

    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr mediumTypeface;
    juce::Typeface::Ptr boldTypeface;

    /** Filled by the header on its first paint; null until then. */
    juce::Image logoImage;
    juce::Image tintedLogoImage;

private:
    SharedGfx();

    static std::atomic<SharedGfx*> instance;
    static juce::CriticalSection instanceLock;
    static bool creatingInstance;

    JUCE_DECLARE_NON_COPYABLE (SharedGfx)
};

/** A font of the given height: weight 2 or more is bold, 1 medium, anything else regular. */
juce::Font makeFont (float height, int weight);

/** The same font for drawing text, unless text holds characters that the Poppins face has no
    glyph for: then an installed face that has them (JUCE 7 falls back to no other face and draws
    empty boxes). The face is looked up once per text and weight and kept; message thread. */
juce::Font makeFont (float height, int weight, const juce::String& text);

/** The system's sans-serif font of the given height, for the few symbols the embedded faces lack
    (JUCE 7 falls back to no other font for a missing glyph and draws an empty box instead). */
juce::Font makeSymbolFont (float height);

} // namespace zeb
