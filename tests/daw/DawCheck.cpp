// Checks the files Ardour exported in `make daw-test`: one line per check, exit status 1 on any
// failure. Usage: daw_check <onset samples> <label>=<file.wav>...; the labels "unpanned", "strict"
// and "loose" (one mono track with strict I/O on, its panner bypassed and not, and the same track
// with strict I/O off) also give the level differences between them.

#include "common/AudioMeasure.h"
#include "common/Onset.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
int failures = 0;

void report (bool passed, const std::string& text)
{
    std::printf ("%s %s\n", passed ? "PASS" : "FAIL", text.c_str());
    std::fflush (stdout);
    if (! passed)
        ++failures;
}

std::string format (const char* pattern, double a, double b = 0.0, double c = 0.0)
{
    char text[256];
    std::snprintf (text, sizeof (text), pattern, a, b, c);
    return text;
}

/** The file's first channel, or nothing when it cannot be read. */
std::vector<float> firstChannel (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return {};

    sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

double decibels (double rms)
{
    return 20.0 * std::log10 (std::max (rms, 1.0e-12));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: daw_check <onset samples> <label>=<file.wav>...\n");
        return 2;
    }

    const int onset = std::atoi (argv[1]);
    const double expected = 220.0 * std::pow (2.0, 7.0 / 12.0);
    std::map<std::string, double> levels;

    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const auto split = argument.find ('=');
        const auto label = argument.substr (0, split);
        const juce::File file (argument.substr (split + 1));

        double rate = 0.0;
        const auto y = firstChannel (file, rate);
        const bool readable = rate == 48000.0 && (int) y.size() > onset + 48000;
        report (readable,
                label + ": " + file.getFileName().toStdString() + " read, 48 kHz, longer than 1 s past the onset");
        if (! readable)
            continue;

        // The voice measured from 0.25 s past the onset, once glide and warm-up are over.
        const std::vector<float> settled (y.begin() + onset + 12000, y.end());
        const double rms = audio::rms (settled);
        levels[label] = decibels (rms);
        report (rms > 0.01, label + ": not silent" + format (" (%.1f dBFS RMS)", decibels (rms)));

        const double frequency = audio::peakFrequency (settled, rate, 150.0, 700.0);
        const double cents = audio::centsBetween (frequency, expected);
        report (std::abs (cents) <= 5.0,
                label + format (": %.2f Hz, %+.1f cents from %.2f Hz", frequency, cents, expected));

        // Ardour delays every other path by the latency the plug-in reports, so the voice starts
        // where the tone starts.
        const int arrival = (int) audio::halfLevelOnset (y, rms);
        const int error = arrival - onset;
        report (std::abs (error) <= 128,
                label
                    + format (
                        ": onset at sample %.0f, %+.0f from the tone's onset, the reported latency taken off by Ardour",
                        arrival, error));
    }

    // Ardour feeds a strict-I/O mono track to the first input only, and the voice is formed from
    // the mean of both inputs: 6 dB below the track with strict I/O off, which feeds both.
    if (levels.count ("unpanned") != 0 && levels.count ("loose") != 0)
    {
        const double difference = levels["unpanned"] - levels["loose"];
        report (
            std::abs (difference + 6.0) <= 1.0,
            format ("level: strict-I/O mono track %+.2f dB against strict I/O off, its panner bypassed", difference));
    }

    if (levels.count ("strict") != 0 && levels.count ("loose") != 0)
        std::printf ("MEASURED level at the master bus: strict-I/O mono track %+.2f dB against strict I/O off, "
                     "with Ardour's mono panner at the centre\n",
                     levels["strict"] - levels["loose"]);

    return failures == 0 ? 0 : 1;
}
