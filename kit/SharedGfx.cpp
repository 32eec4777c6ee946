/*
 * Loads the embedded Poppins faces once and hands out fonts built from them. makeFont picks a face
 * through getInstance, which builds the shared holder on the first request and returns null to a
 * request made during that build. Callers then get a font from the system instead.
 */
#include "kit/SharedGfx.h"

#include "BinaryData.h"

namespace zeb
{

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

juce::Font makeSymbolFont (float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain);
}

} // namespace zeb
