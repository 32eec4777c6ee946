#pragma once

#include "kit/Theme.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>

namespace kittest
{

/** A processor that does nothing, for building editors and widgets without the product. */
class SilentProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "kit test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** Restores the process-wide theme flag and accents that a test changes. */
struct ThemeScope
{
    ThemeScope()
        : light (zeb::zeb_default::lightTheme.load()),
          accents (zeb::zeb_default::getAccents())
    {
    }
    ~ThemeScope()
    {
        zeb::zeb_default::lightTheme.store (light);
        zeb::zeb_default::getAccents() = accents;
    }

    bool light;
    zeb::zeb_default::Accents accents;
};

/** Points HOME somewhere else for one test (the suite's HOME is already a temporary folder). */
struct ScopedHome
{
    explicit ScopedHome (const juce::File& newHome)
        : previous (std::getenv ("HOME"))
    {
        ::setenv ("HOME", newHome.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome() { ::setenv ("HOME", previous.toRawUTF8(), 1); }

    juce::String previous;
};

/** A fresh folder under the suite's temporary HOME, deleted afterwards. */
struct ScratchFolder
{
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                      .getNonexistentChildFile ("scratch", {}, false))
    {
        folder.createDirectory();
    }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

/** Renders into a fresh ARGB image, transparent unless a background is given. */
inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                           juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

/** The largest difference of any channel of any pixel (premultiplied bytes). */
inline int maxDifference (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = a.getPixelAt (x, y).getPixelARGB();
            const auto pb = b.getPixelAt (x, y).getPixelARGB();
            worst = juce::jmax (worst, std::abs ((int) pa.getAlpha() - (int) pb.getAlpha()),
                                std::abs ((int) pa.getRed() - (int) pb.getRed()),
                                juce::jmax (std::abs ((int) pa.getGreen() - (int) pb.getGreen()),
                                            std::abs ((int) pa.getBlue() - (int) pb.getBlue())));
        }

    return worst;
}

/** Bounds of the pixels whose alpha is above the threshold (empty when there are none). */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, int threshold = 0)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > threshold)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    if (right < 0)
        return {};

    return { left, top, right - left + 1, bottom - top + 1 };
}

/** Largest channel difference of two colours, alpha included. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (
        juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen())),
        juce::jmax (std::abs ((int) a.getBlue() - (int) b.getBlue()),
                    std::abs ((int) a.getAlpha() - (int) b.getAlpha())));
}

/** Pixel colour at a float position (the pixel that contains it). */
inline juce::Colour pixelAt (const juce::Image& image, juce::Point<float> point)
{
    return image.getPixelAt ((int) std::floor (point.x), (int) std::floor (point.y));
}

} // namespace kittest

#define EXPECT_COLOUR_NEAR(actual, expected, tolerance)                                                                \
    EXPECT_LE (kittest::colourDistance ((actual), (expected)), (tolerance))                                            \
        << "actual " << (actual).toDisplayString (true).toStdString() << ", expected "                                 \
        << (expected).toDisplayString (true).toStdString()
