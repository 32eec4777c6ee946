#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

/** A host installs its own X error handler; JUCE installs one only inside a JUCEApplication. A
    test process that opens windows does what a host does, so that a request JUCE makes without a
    window manager on the display (a property whose atom no one has created) is not fatal.
    Call after the first use of the Desktop, which loads libX11. */
inline bool ignoreX11Errors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return false;

    auto setHandler = reinterpret_cast<SetHandler> (::dlsym (library, "XSetErrorHandler"));
    if (setHandler != nullptr)
        setHandler ([] (void*, void*) { return 0; });

    ::dlclose (library);
    return setHandler != nullptr;
}
