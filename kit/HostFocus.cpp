// JUCE's X11 declarations are needed here only; they must come before any JUCE header.
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
    #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "kit/HostFocus.h"

namespace zeb
{

HostFocusReturn::HostFocusReturn (juce::Component& editorToWatch)
    : editor (editorToWatch)
{
    editor.addMouseListener (this, true);
}

HostFocusReturn::~HostFocusReturn()
{
    editor.removeMouseListener (this);
}

void HostFocusReturn::mouseUp (const juce::MouseEvent&)
{
    returnKeyboardWhenIdle();
}

void HostFocusReturn::timerCallback()
{
    returnKeyboardWhenIdle();
}

void HostFocusReturn::returnKeyboardWhenIdle()
{
    const bool menuOrDialogUp = juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
    leaveKeyboardToEmbeddingWindow (editor, ! menuOrDialogUp);

    if (menuOrDialogUp)
        startTimer (100);
    else
        stopTimer();
}

#if JUCE_LINUX || JUCE_BSD

bool leaveKeyboardToEmbeddingWindow (juce::Component& component, bool keysToHost)
{
    auto* peer = component.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (peer == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    auto* display = windowSystem->getDisplay();
    const auto window = (::Window) peer->getNativeHandle();

    juce::XWindowSystemUtilities::ScopedXLock lock;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;

    if (x->xQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
        return false;

    if (children != nullptr)
        x->xFree (children);

    // A window manager marks the top-level windows it manages with WM_STATE; an embedded window
    // has neither that nor the root as its parent.
    if (parent == 0 || parent == root)
        return false;

    if (const auto wmState = x->xInternAtom (display, "WM_STATE", True); wmState != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long numItems = 0, bytesLeft = 0;
        unsigned char* data = nullptr;
        const auto status = x->xGetWindowProperty (display, window, wmState, 0, 0, False, AnyPropertyType, &type,
                                                   &format, &numItems, &bytesLeft, &data);
        if (data != nullptr)
            x->xFree (data);

        if (status == Success && type != None)
            return false;
    }

    // X sends a key to the window under the pointer when that lies inside the focus window, so
    // with the focus back on the host, the editor's window must not take keys either.
    XWindowAttributes attributes {};

    if (x->xGetWindowAttributes (display, window, &attributes) != 0)
    {
        constexpr long keys = KeyPressMask | KeyReleaseMask;
        const auto mask = keysToHost ? (attributes.your_event_mask & ~keys) : (attributes.your_event_mask | keys);

        if (mask != attributes.your_event_mask)
            x->xSelectInput (display, window, mask);
    }

    if (keysToHost)
    {
        ::Window focused = 0;
        int revertTo = 0;
        x->xGetInputFocus (display, &focused, &revertTo);

        if (focused != None && focused != PointerRoot && windowSystem->isParentWindowOf (window, focused))
            x->xSetInputFocus (display, parent, RevertToParent, CurrentTime);
    }

    x->xFlush (display);
    return true;
}

#else

bool leaveKeyboardToEmbeddingWindow (juce::Component&, bool)
{
    return false;
}

#endif

} // namespace zeb
