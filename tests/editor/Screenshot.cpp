// Renders the editor, with a harmonic tone run through the processor, to one PNG per theme:
//   editor_screenshot <folder>  writes <folder>/editor-dark.png and <folder>/editor-light.png
#include "EditorFixture.h"
#include "editor/VarnEditor.h"
#include "kit/Theme.h"

#include <cstdlib>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: editor_screenshot <folder>\n";
        return 2;
    }

    // The editor reads and writes its settings files under HOME: keep them out of the user's.
    char pattern[] = "/tmp/varn-screenshot-XXXXXX";
    if (::mkdtemp (pattern) == nullptr)
        return 1;
    ::setenv ("HOME", pattern, 1);

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    int failures = 0;

    {
        juce::ScopedJuceInitialiser_GUI gui;
        folder.createDirectory();

        VarnProcessor processor;
        processor.applyCharacter (6); // FEMALE: a third up, a finer voice
        editortest::runTone (processor, 40);

        VarnEditor editor (processor);
        editor.stopTimer();
        for (int tick = 0; tick < 12; ++tick)
            editor.onTimerTick();

        for (const bool light : { false, true })
        {
            zeb::zeb_default::lightTheme.store (light);
            zeb::zeb_default::applyTheme (dynamic_cast<juce::LookAndFeel_V4&> (editor.getLookAndFeel()));
            editor.sendLookAndFeelChange();

            const auto image = editortest::renderEditor (editor);
            const auto file = folder.getChildFile (light ? "editor-light.png" : "editor-dark.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;

            if (! out.openedOk() || ! png.writeImageToStream (image, out))
            {
                std::cerr << "could not write " << file.getFullPathName() << "\n";
                ++failures;
            }
            else
                std::cout << file.getFullPathName() << "\n";
        }
    }

    juce::File (pattern).deleteRecursively();
    return failures == 0 ? 0 : 1;
}
