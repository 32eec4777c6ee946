// The editor embedded in a host's window, as a Linux host shows a plug-in (run under xvfb-run,
// with a window manager of the test's own): after a click the host has the keyboard again.
#include "MessageLoop.h"
#include "common/TemporaryHome.h"
#include "common/X11Errors.h"
#include "editor/VarnEditor.h"

#include <gtest/gtest.h>

#include <memory>

// Last: Xlib's macros (None, Bool, KeyPress) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
/** A window manager on the test's display, and the host's top-level X window on it. */
class EmbeddedEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display";
        ASSERT_TRUE (ignoreX11Errors());

        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE (XTestQueryExtension (display, &event, &error, &major, &minor)) << "no XTest on the display";

        // Through exec, so that its output has somewhere to go: JUCE closes a child's unwanted streams.
        ASSERT_TRUE (windowManager.start (
            juce::StringArray { "/bin/sh", "-c", "exec " VARN_WINDOW_MANAGER " >/dev/null 2>&1" }, 0))
            << VARN_WINDOW_MANAGER << " did not start";
        ASSERT_TRUE (waitFor ([this] { return windowManagerRuns(); })) << "no window manager on the display";

        host = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1400, 734, 0, 0, 0);
        XSelectInput (display, host, KeyPressMask | FocusChangeMask);
        // A map request that reaches the window manager while it is still starting up can be lost:
        // ask again until it is mapped.
        ASSERT_TRUE (waitFor ([this, asked = 0]() mutable {
            if (asked++ % 25 == 0)
                XMapWindow (display, host);
            return isViewable (host);
        })) << "the window manager did not map the host's window";
        XSetInputFocus (display, host, RevertToParent, CurrentTime);
        XSync (display, False);
        ASSERT_TRUE (waitFor ([this] { return focusWindow() == host; }));
    }

    void TearDown() override
    {
        editor.reset();
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);

        if (display != nullptr)
        {
            if (host != 0)
                XDestroyWindow (display, host);
            XCloseDisplay (display);
        }

        if (windowManager.isRunning())
            windowManager.kill();
    }

    /** The editor as a host embeds it: a child window of the host's, at the host's size. */
    void embed (int width, int height)
    {
        editor = std::make_unique<VarnEditor> (processor);
        editor->addToDesktop (0, (void*) host);
        editor->setVisible (true);
        editor->setSize (width, height);
        pumpMessages (300);
        ASSERT_NE (editor->getPeer(), nullptr);
        editorWindow = (Window) editor->getPeer()->getNativeHandle();
        ASSERT_TRUE (waitFor ([this] { return isViewable (editorWindow); }));
    }

    /** Where a point of a control lies on the screen, through the editor's content transform. */
    juce::Point<int> screenPoint (juce::Component& control, juce::Point<int> local)
    {
        const auto inEditor = editor->getLocalPoint (&control, local);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display, editorWindow, DefaultRootWindow (display), inEditor.x, inEditor.y, &x, &y,
                               &child);
        return { x, y };
    }

    void press (juce::Point<int> at)
    {
        XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XSync (display, False);
        pumpMessages (100);
    }

    void dragTo (juce::Point<int> at)
    {
        for (int step = 1; step <= 10; ++step)
        {
            XTestFakeMotionEvent (display, -1, at.x, at.y + (10 - step) * 5, CurrentTime);
            XSync (display, False);
            pumpMessages (10);
        }
    }

    void release()
    {
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
        pumpMessages (200);
    }

    void typeKey (const char* keyName)
    {
        const auto code = XKeysymToKeycode (display, XStringToKeysym (keyName));
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XSync (display, False);
        pumpMessages (200);
        XSync (display, False);
    }

    /** Types the key and tells whether the host's window received it. */
    bool hostGetsKey (const char* keyName)
    {
        XEvent event;
        while (XCheckTypedWindowEvent (display, host, KeyPress, &event))
            ;
        typeKey (keyName);
        return XCheckTypedWindowEvent (display, host, KeyPress, &event);
    }

    Window focusWindow()
    {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus (display, &focused, &revert);
        return focused;
    }

    bool isViewable (Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    bool windowManagerRuns()
    {
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;

        Atom type = None;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, AnyPropertyType, &type, &format,
                            &items, &left, &data);
        if (data != nullptr)
            XFree (data);
        return type != None && items == 1;
    }

    /** Runs both message loops until the condition holds, for up to 5 s. */
    template <typename Condition>
    bool waitFor (Condition condition, int milliseconds = 5000)
    {
        for (int waited = 0; waited < milliseconds; waited += 20)
        {
            if (condition())
                return true;
            XSync (display, False);
            pumpMessages (20);
        }
        return condition();
    }

    float value (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    juce::ChildProcess windowManager;
    Display* display = nullptr;
    Window host = 0, editorWindow = 0;
    VarnProcessor processor;
    std::unique_ptr<VarnEditor> editor;
};
} // namespace

TEST_F (EmbeddedEditorTest, AClickMovesTheKnobAndLeavesTheHostWithTheKeyboard)
{
    // At the shape of the host's window, not the design's: the click goes through the new transform.
    for (const auto size : { juce::Point<int> (1400, 734), juce::Point<int> (1100, 700) })
    {
        SCOPED_TRACE (size.toString());
        embed (size.x, size.y);

        auto& knob = editor->getContent()->pitchKnob;
        const auto centre = screenPoint (knob.getSlider(), knob.getSlider().getLocalBounds().getCentre());
        const auto before = value ("pitch");

        press (centre);
        const auto focusWhilePressed = focusWindow();
        dragTo ({ centre.x, centre.y - 60 });
        release();

        EXPECT_GT (value ("pitch"), before) << "the knob moved";
        EXPECT_EQ (focusWindow(), host) << "the host has the keyboard";
        EXPECT_EQ (focusWhilePressed, editorWindow) << "JUCE takes the focus on the press";
        EXPECT_TRUE (hostGetsKey ("space")) << "with the pointer still over the editor";

        // The bottom row: the first part of the content to fall outside a short window.
        auto& link = editor->getContent()->linkToggle;
        const auto linkBefore = value ("link");
        press (screenPoint (link, link.getLocalBounds().getCentre()));
        release();
        EXPECT_NE (value ("link"), linkBefore) << "the link toggle was reached";
        EXPECT_EQ (focusWindow(), host);

        editor.reset();
        pumpMessages (50);
        XSetInputFocus (display, host, RevertToParent, CurrentTime);
        XSync (display, False);
    }
}

TEST_F (EmbeddedEditorTest, AMenuOpenedByAClickKeepsTheFocusUntilItCloses)
{
    embed (1100, 700);

    // A click before: the host has the keyboard, and the editor's window passes keys on.
    auto& knob = editor->getContent()->outputKnob;
    press (screenPoint (knob.getSlider(), knob.getSlider().getLocalBounds().getCentre()));
    release();
    ASSERT_EQ (focusWindow(), host);

    auto& box = editor->getContent()->header.presetBox;
    press (screenPoint (box, box.getLocalBounds().getCentre()));
    release();
    pumpMessages (500);

    // A JUCE menu closes itself once no window of the process has the focus.
    auto* menu = []() -> juce::Component* {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i);
                dynamic_cast<juce::AudioProcessorEditor*> (c) == nullptr && c->isShowing())
                return c;
        return nullptr;
    }();
    ASSERT_NE (menu, nullptr) << "the preset menu stays open";
    EXPECT_EQ (focusWindow(), editorWindow);

    // The menu reads its keys through the editor's window.
    typeKey ("Escape");
    pumpMessages (300);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "Escape closed the menu";
    EXPECT_EQ (focusWindow(), host) << "the host has the keyboard once the menu is gone";
    EXPECT_TRUE (hostGetsKey ("space"));
}

// Closing while the editor's window holds the focus, mid-click, must touch no deleted window;
// the X server then hands the focus to the host.
TEST_F (EmbeddedEditorTest, ClosedWhileItHoldsTheFocus)
{
    embed (1100, 700);
    auto& knob = editor->getContent()->outputKnob;
    press (screenPoint (knob.getSlider(), knob.getSlider().getLocalBounds().getCentre()));
    ASSERT_EQ (focusWindow(), editorWindow);

    editor.reset();
    pumpMessages (100);
    release();

    EXPECT_EQ (focusWindow(), host) << "X hands the focus of a destroyed child to its parent";
}

TEST_F (EmbeddedEditorTest, ATopLevelEditorKeepsItsFocus)
{
    // As in the standalone: the window manager's frame is no host to give the focus to.
    editor = std::make_unique<VarnEditor> (processor);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    ASSERT_NE (editor->getPeer(), nullptr);
    editorWindow = (Window) editor->getPeer()->getNativeHandle();
    ASSERT_TRUE (waitFor ([this] { return isViewable (editorWindow); }));
    pumpMessages (300);

    auto& knob = editor->getContent()->pitchKnob;
    press (screenPoint (knob.getSlider(), knob.getSlider().getLocalBounds().getCentre()));
    release();

    EXPECT_EQ (focusWindow(), editorWindow);
}
