/*
 * Keeps one component at a fixed design size and fits it to the window by a transform alone.
 * setContent takes the starting width from the window-size file, caps it to the display and starts
 * the timer. From then on resized places the content and arms a delayed save, which timerCallback
 * writes once the resizing pauses. The timer also notices when the editor lands in another
 * top-level window and has fitToDisplay work out the limit again.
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

    // Capping at one above the largest int leaves room for the smallest int once negated, and
    // value * 10 stays far within 64 bits: "99999999999" stops at 2147483648 and comes out as
    // 2147483647.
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
    applyTheme (lookAndFeel);
    setLookAndFeel (&lookAndFeel);
}

ScaledEditor::~ScaledEditor()
{
    stopTimer();

    // A resize in the last second or so still waits for its countdown and would be lost here.
    if (sizeSavePending)
        writeWindowWidth();

    // The member lookAndFeel is destroyed before the Component base, which must not keep pointing
    // to it.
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

    // A window without area keeps the last transform: a singular one has no inverse for the mouse.
    if (const auto transform = contentTransform (getWidth(), getHeight()))
        content->setTransform (*transform);

    // Sizes set by setContent and fitToDisplay arm no save. Any other resize restarts the
    // countdown, so a steady drag is written once, about 30 x 33 ms after its last step; the zero
    // makes later fits start from the current width.
    if (hasContent && ! fitting)
    {
        sizeSavePending = true;
        sizeSaveCountdown = saveDelayTicks;
        widthFromFile = 0;
    }
}

void ScaledEditor::onTimerTick() {}

void ScaledEditor::timerCallback()
{
    onTimerTick();

    if (sizeSavePending && sizeSaveCountdown > 0)
    {
        if (--sizeSaveCountdown == 0)
        {
            writeWindowWidth();
            sizeSavePending = false;
        }
    }

    // Once in its window (a host's, or the standalone's), the editor fits that window's display.
    if (getTopLevelComponent() != fittedTopLevel.getComponent())
        fitToDisplay();
}

void ScaledEditor::setContent (juce::Component* newContent)
{
    content = newContent;
    addAndMakeVisible (content);

    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, 1120);

    if (auto* bounds = getConstrainer())
        bounds->setFixedAspectRatio (aspectRatio);

    widthFromFile = designWidth;
    const auto file = getWindowSizeFile();

    if (file.existsAsFile())
        widthFromFile = windowWidthFromText (loadSettingsText (file));

    // With hasContent still false this only sets the limits, so that the constrainer's new maximum
    // can cap the width below.
    fitToDisplay();
    const auto width =
        juce::jmin (widthFromFile, getConstrainer() != nullptr ? getConstrainer()->getMaximumWidth() : maximumWidth);
    setSize (width, designHeightFor (width));
    hasContent = true;
    startTimer (tickMilliseconds);
}

void ScaledEditor::fitToDisplay()
{
    // Without a parent this is the editor itself, so the first tick after it joins a window sees a
    // different component and fits again.
    auto* window = getTopLevelComponent();
    fittedTopLevel = window;
    auto fit = maximumWidth;

    if (const auto area = displayAreaFor (*this); ! area.isEmpty())
    {
        // What the window adds around the editor (a standalone's title bar, a frame) must fit too.
        auto extraWidth = juce::jmax (0, window->getWidth() - getWidth());
        auto extraHeight = juce::jmax (0, window->getHeight() - getHeight());

        if (auto* peer = window->getPeer())
            if (const auto frame = peer->getFrameSizeIfPresent())
            {
                extraWidth += frame->getLeftAndRight();
                extraHeight += frame->getTopAndBottom();
            }

        fit = largestWidthWithin (area.getWidth() - extraWidth, area.getHeight() - extraHeight);
    }

    // setResizeLimits can resize the editor at once, so the flag must cover it too. With 1500 in
    // the file and room for 1200 the editor opens at 1200; widthFromFile survives that, so a
    // larger display brings it back to 1500.
    const juce::ScopedValueSetter<bool> notTheUsers (fitting, true);

    if (auto* bounds = getConstrainer(); bounds != nullptr && bounds->getMaximumWidth() != fit)
        setResizeLimits (minimumWidth, minimumHeight, fit, designHeightFor (fit));

    // Only once content is set: setContent sizes the window itself.
    if (hasContent)
        if (const auto width = juce::jmin (widthFromFile > 0 ? widthFromFile : getWidth(), fit); width != getWidth())
            setSize (width, designHeightFor (width));
}

void ScaledEditor::writeWindowWidth()
{
    saveSettingsText (getWindowSizeFile(), juce::String (getWidth()));
}

juce::File getWindowSizeFile()
{
    return getUserDataFile ("window_" JucePlugin_Name ".txt");
}

int designHeightFor (int width)
{
    return juce::roundToInt ((float) width * 700.0f / 1100.0f);
}

std::optional<juce::AffineTransform> contentTransform (int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;

    // Width-limited whenever the width's rounded design height fits, so that at the design shape
    // the scale is exactly width / 1100, not one a fraction of a pixel smaller.
    if (designHeightFor (width) <= height)
    {
        const auto scale = (float) width / (float) ScaledEditor::designWidth;
        const auto y = juce::roundToInt (((float) height - (float) ScaledEditor::designHeight * scale) * 0.5f);
        return juce::AffineTransform::scale (scale).translated (0.0f, (float) y);
    }

    // 1200 x 700 lands here, as that width would need a height of 764: the scale is 1 and x is 50.
    const auto scale = (float) height / (float) ScaledEditor::designHeight;
    const auto x = juce::roundToInt (((float) width - (float) ScaledEditor::designWidth * scale) * 0.5f);
    return juce::AffineTransform::scale (scale).translated ((float) x, 0.0f);
}

int largestWidthWithin (int availableWidth, int availableHeight)
{
    // Testing the rounded height finds widths that plain division misses: 1920 x 1000 gives 1572,
    // whose height of 1000.36 rounds to 1000. Heights never shrink as widths grow, so the first
    // hit is the largest.
    for (int width = ScaledEditor::maximumWidth; width > ScaledEditor::minimumWidth; --width)
        if (width <= availableWidth && designHeightFor (width) <= availableHeight)
            return width;

    return ScaledEditor::minimumWidth;
}

std::function<juce::Rectangle<int> (const juce::Component&)> displayAreaFor = [] (const juce::Component& component) {
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* window = component.getTopLevelComponent();
    const auto* display =
        window->isOnDesktop() ? displays.getDisplayForRect (window->getScreenBounds()) : displays.getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
};

int windowWidthFromText (const juce::String& text)
{
    // A width out of range gives the default, not the nearest limit: "1300px" yields 1300, but
    // "500", "-900" and an empty text yield 1100.
    const auto width = leadingInteger (text.trim());
    return width >= ScaledEditor::minimumWidth && width <= ScaledEditor::maximumWidth ? width
                                                                                      : ScaledEditor::designWidth;
}

} // namespace zeb::zeb_default
