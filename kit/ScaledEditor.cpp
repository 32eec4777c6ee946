/*
 * Hosts one fixed-size content component and fits it to the window with a scale transform. The
 * derived editor hands its content to setContent, which restores the saved width and starts the
 * timer. From then on each resize rescales the content and restarts a countdown, and the timer
 * writes the width once the countdown runs out. The destructor writes a width that is still
 * waiting.
 */
#include "kit/ScaledEditor.h"

#include "kit/Theme.h"
#include "kit/UserDataFolder.h"

#include <limits>

namespace zeb::zeb_default
{

namespace
{
constexpr double aspectRatio = 1.5714285714285714; // 1100 / 700
constexpr int tickMilliseconds = 33;

// atoi's reading (optional sign, then the leading digits, 0 without any) that saturates instead
// of overflowing on an absurdly long number.
int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    bool negative = false;

    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;

    // The cap is one above the int maximum so that the lowest int stays reachable after negation.
    // Capping at every digit also keeps the next multiplication by 10 well inside 64 bits.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (value * 10 + (*p - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), negative ? -value : value);
}
} // namespace

ScaledEditor::ScaledEditor (juce::AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    applyTheme (lookAndFeel);
    readThemeFile();
    // The file may have flipped lightTheme, and the colour ids hold copies, so they are filled
    // again.
    applyTheme (lookAndFeel);
    setLookAndFeel (&lookAndFeel);
}

ScaledEditor::~ScaledEditor()
{
    stopTimer();

    if (sizeSavePending)
        writeWindowWidth();

    // lookAndFeel is a member and is destroyed before the component base, so the component must
    // let go of it here.
    setLookAndFeel (nullptr);
}

void ScaledEditor::paint (juce::Graphics& g)
{
    g.fillAll (getPalette().background);
}

void ScaledEditor::resized()
{
    if (content == nullptr)
        return;

    content->setBounds (0, 0, designWidth, designHeight);
    // Only the width sets the scale, the fixed aspect ratio takes care of the height: a 1650 px
    // window gives 1.5.
    content->setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));

    // Resizes made by setContent itself arrive before hasContent is set, so restoring a width
    // doesn't schedule a save.
    if (hasContent)
    {
        sizeSavePending = true;
        sizeSaveCountdown = saveDelayTicks;
    }
}

void ScaledEditor::onTimerTick() {}

void ScaledEditor::timerCallback()
{
    onTimerTick();

    if (sizeSavePending && sizeSaveCountdown > 0)
    {
        // Each resize sets the count back to 30, so the file is written once, about a second after
        // a drag ends, instead of at every step.
        if (--sizeSaveCountdown == 0)
        {
            writeWindowWidth();
            sizeSavePending = false;
        }
    }
}

void ScaledEditor::setContent (juce::Component* newContent)
{
    content = newContent;
    addAndMakeVisible (content);

    setResizable (true, true);
    setResizeLimits (minimumWidth, 420, maximumWidth, 1120);

    if (auto* bounds = getConstrainer())
        bounds->setFixedAspectRatio (aspectRatio);

    auto width = designWidth;
    const auto file = getWindowSizeFile();

    if (file.existsAsFile())
        width = windowWidthFromText (loadSettingsText (file));

    setSize (width, juce::roundToInt ((float) width * 700.0f / 1100.0f));
    hasContent = true;
    startTimer (tickMilliseconds);
}

void ScaledEditor::writeWindowWidth()
{
    saveSettingsText (getWindowSizeFile(), juce::String (getWidth()));
}

juce::File getWindowSizeFile()
{
    return getUserDataFile ("window_" JucePlugin_Name ".txt");
}

int windowWidthFromText (const juce::String& text)
{
    // "1320" gives 1320, while "500" and an empty text (read as 0) both give the design width.
    const auto width = leadingInteger (text.trim());
    return width >= ScaledEditor::minimumWidth && width <= ScaledEditor::maximumWidth ? width
                                                                                      : ScaledEditor::designWidth;
}

} // namespace zeb::zeb_default
