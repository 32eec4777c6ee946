#pragma once

#include <juce_core/juce_core.h>

/** The user's Documents folder, or an empty juce::File when the system names none.
    On Linux JUCE reads XDG_DOCUMENTS_DIR from ~/.config/user-dirs.dirs, else ~/Documents, with
    ~ taken from HOME. */
juce::File getDocumentsFolder();
