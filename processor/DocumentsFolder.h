#pragma once

#include <juce_core/juce_core.h>

/** The user's Documents folder, or an empty juce::File when the system names none.
    On Linux JUCE reads XDG_DOCUMENTS_DIR from ~/.config/user-dirs.dirs, else ~/Documents, with
    ~ taken from HOME. */
juce::File getDocumentsFolder();

/** Shows a folder in the desktop's file manager. The path is handed to the opener as one argument,
    never through a shell, so no character in it can run a command. Does nothing for a path that is
    not an existing folder. */
void openInFileManager (const juce::File& folder);
