// A character button in a window (run under xvfb-run): the hover look follows the mouse that JUCE
// tracks, which only a window on a display has.
#include "MessageLoop.h"
#include "common/X11Errors.h"
#include "editor/CharButton.h"

#include <gtest/gtest.h>

// The button's two resting looks, painted directly.
struct CharButtonProbe
{
    static juce::Image paintPill (CharButton& button, bool mouseOver)
    {
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        button.paintPill (g, mouseOver);
        return image;
    }
};

namespace
{
// The button painted as JUCE paints it, asking isMouseOver.
juce::Image paintAsJuce (CharButton& button)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);
    return image;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Moves the display's pointer (JUCE asks X for the live position) and lets the window hear of it.
void moveMouse (juce::ComponentPeer& peer, juce::Point<float> positionInPeer)
{
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (peer.localToGlobal (positionInPeer));
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInPeer, {},
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
    pumpMessages (20);
}
} // namespace

TEST (CharButtonWindow, HoverLookFollowsTheMouse)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display";
    ASSERT_TRUE (ignoreX11Errors());
    CharButton button (7, "MALE");
    button.setBounds (40, 40, 52, 28);
    button.addToDesktop (0);
    button.setVisible (true);
    pumpMessages (100);
    auto* peer = button.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto hovered = CharButtonProbe::paintPill (button, true);
    const auto resting = CharButtonProbe::paintPill (button, false);
    ASSERT_FALSE (sameImage (hovered, resting));

    moveMouse (*peer, { 20.0f, 14.0f });
    EXPECT_TRUE (button.isMouseOver (false));
    EXPECT_TRUE (sameImage (paintAsJuce (button), hovered));

    moveMouse (*peer, { 200.0f, 200.0f });
    EXPECT_FALSE (button.isMouseOver (false));
    EXPECT_TRUE (sameImage (paintAsJuce (button), resting));

    button.removeFromDesktop();
}
