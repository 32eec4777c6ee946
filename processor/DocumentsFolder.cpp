#include "processor/DocumentsFolder.h"

#if JUCE_LINUX
    #include <sys/wait.h>
    #include <unistd.h>
#endif

juce::File getDocumentsFolder()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // Without a home folder JUCE's fallback becomes "/Documents"; never file presets at the root.
    if (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().isEmpty())
        return {};

    return documents;
}

void openInFileManager (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;

#if JUCE_LINUX
    // JUCE's own opener builds a /bin/sh command line around the path. Instead the path goes to
    // xdg-open as a plain argument; the double fork leaves no child for us to reap later.
    const auto path = folder.getFullPathName();
    const char* const argv[] = { "xdg-open", path.toRawUTF8(), nullptr };

    const auto child = fork();

    if (child == 0)
    {
        setsid();

        if (fork() == 0)
            execvp (argv[0], const_cast<char* const*> (argv));

        _exit (0);
    }

    if (child > 0)
        waitpid (child, nullptr, 0);
#else
    folder.startAsProcess();
#endif
}
