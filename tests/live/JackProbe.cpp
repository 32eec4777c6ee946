// A JACK client that plays a sine into another client's inputs, records that client's outputs
// and checks them: every sample finite, and with a tone, the expected frequency at an audible level.
//
//   jack_probe [--target ZEB-VARN] [--tone 220] [--expect 329.63] [--seconds 3] [--settle 1]
//              [--timeout 20]
//
// --tone 0 plays nothing and leaves the target's inputs unconnected. The exit code is 0 when the
// checks pass; the xruns the server reports while the probe runs are printed, not judged.

#include "common/AudioMeasure.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The port loops assume this count, and it matches the in_1/in_2 and out_1/out_2 ports the target
// has to offer.
constexpr int numChannels = 2;
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float toneAmplitude = 0.5f;
// The allowed error either way, in hundredths of a semitone. At 329.63 Hz, 5 cents is a little
// under 1 Hz.
constexpr double maxCents = 5.0;
constexpr double silentRms = 1.0e-3; // -60 dBFS

struct Options
{
    std::string target = "ZEB-VARN";
    double tone = 220.0;
    double expect = 0.0;
    double seconds = 3.0;
    double settle = 1.0;
    double timeout = 20.0;
};

// State shared between main and the callbacks JACK runs on its own threads. Main fills in the
// ports, phaseIncrement and the recording vectors before activation; from then on phase belongs to
// process, and whatever both sides touch while running goes through the atomics.
struct Probe
{
    jack_client_t* client = nullptr;
    jack_port_t* toneOut[numChannels] = {};
    jack_port_t* captureIn[numChannels] = {};
    double phase = 0.0;
    double phaseIncrement = 0.0;
    std::vector<float> recording[numChannels];
    std::atomic<bool> recordingOn { false };
    std::atomic<size_t> recorded { 0 };
    std::atomic<int> xruns { 0 };
    std::atomic<bool> serverGone { false };
};

// Runs on JACK's real-time thread once per period, so it neither allocates, locks nor prints. The
// port buffers are fetched anew in every call because JACK may hand out different ones each
// period.
int process (jack_nframes_t numFrames, void* arg)
{
    auto& probe = *static_cast<Probe*> (arg);

    float* tone[numChannels];
    for (int c = 0; c < numChannels; ++c)
        tone[c] = static_cast<float*> (jack_port_get_buffer (probe.toneOut[c], numFrames));

    for (jack_nframes_t i = 0; i < numFrames; ++i)
    {
        const auto value = toneAmplitude * (float) std::sin (probe.phase);
        // Wrapping keeps phase below one turn, so its precision does not fall off over a long run.
        // With a tone of 0 the increment is 0 and the outputs are filled with zeros.
        probe.phase = std::fmod (probe.phase + probe.phaseIncrement, twoPi);
        for (auto* out : tone)
            out[i] = value;
    }

    if (probe.recordingOn.load())
    {
        const auto done = probe.recorded.load();
        // The last period is cut to the space left: 3 s at 48000 Hz is 144000 frames, so with
        // periods of 1024 the 141st copies only 640. After that count is 0 and nothing more is
        // written.
        const auto count = std::min ((size_t) numFrames, probe.recording[0].size() - done);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (probe.captureIn[c], numFrames));
            std::memcpy (probe.recording[c].data() + done, in, count * sizeof (float));
        }

        // Stored after the copies, so when main sees the full count, the samples of both channels
        // are already in place.
        probe.recorded.store (done + count);
    }

    return 0;
}

int countXrun (void* arg)
{
    ++static_cast<Probe*> (arg)->xruns;
    return 0;
}

// Only sets a flag, because little else may be done in a shutdown callback; main polls it while it
// waits for the recording.
void serverShutDown (void* arg)
{
    static_cast<Probe*> (arg)->serverGone = true;
}

// Polls done about every 50 ms and returns whether it came true in time. The condition is tested
// before the clock, so it runs at least once even with a timeout of 0. The steady clock keeps
// changes of the system time out of the wait.
bool waitFor (double seconds, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);

    while (! done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    return true;
}

// Leaves only `source` (or nothing) connected to the input port `destination`.
void connectOnly (jack_client_t* client, const std::string& destination, const char* source)
{
    auto* port = jack_port_by_name (client, destination.c_str());

    // JACK returns null rather than an empty list for a port without connections, so there is
    // nothing to walk or free then.
    if (const char** sources = jack_port_get_all_connections (client, port))
    {
        // The list ends with a null pointer. A link that already comes from source is kept; with a
        // null source every link is cut.
        for (auto** s = sources; *s != nullptr; ++s)
            if (source == nullptr || std::strcmp (*s, source) != 0)
                jack_disconnect (client, *s, destination.c_str());
        jack_free (sources);
    }

    if (source != nullptr)
        jack_connect (client, source, destination.c_str());
}

Options parse (int argc, char** argv)
{
    Options options;

    // Arguments are taken as key and value pairs, so i always stands on a key and i + 1 on its
    // value.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        const char* value = argv[i + 1];

        if (key == "--target")
            options.target = value;
        else if (key == "--tone")
            options.tone = std::atof (value);
        else if (key == "--expect")
            options.expect = std::atof (value);
        else if (key == "--seconds")
            options.seconds = std::atof (value);
        else if (key == "--settle")
            options.settle = std::atof (value);
        else if (key == "--timeout")
            options.timeout = std::atof (value);
        else
        {
            std::fprintf (stderr, "jack_probe: unknown option %s\n", key.c_str());
            std::exit (2);
        }
    }

    // Done after the loop so that the order of --tone and --expect does not matter. Without
    // --expect the target should return the played frequency itself, as it does when it shifts by
    // nothing.
    if (options.expect <= 0.0)
        options.expect = options.tone;

    return options;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    Probe probe;

    // Opening is retried until the timeout, so the probe may be started before the server is up.
    // JackNoStartServer makes a failed attempt return null instead of launching a server.
    waitFor (options.timeout, [&] {
        probe.client = jack_client_open ("varn_probe", JackNoStartServer, nullptr);
        return probe.client != nullptr;
    });

    if (probe.client == nullptr)
    {
        std::fprintf (stderr, "jack_probe: no JACK server\n");
        return 1;
    }

    const auto rate = (double) jack_get_sample_rate (probe.client);
    const auto period = jack_get_buffer_size (probe.client);
    probe.phaseIncrement = twoPi * options.tone / rate;

    // Sized before activation, because process must not allocate and takes the vector's size as
    // the end of the recording.
    for (auto& channel : probe.recording)
        channel.assign ((size_t) (options.seconds * rate), 0.0f);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto n = std::to_string (c + 1);
        probe.toneOut[c] =
            jack_port_register (probe.client, ("tone_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        probe.captureIn[c] =
            jack_port_register (probe.client, ("capture_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }

    // Callbacks have to be set before jack_activate, and process may run as soon as that call is
    // made, so the ports, buffers and phase increment are ready by now.
    jack_set_process_callback (probe.client, process, &probe);
    jack_set_xrun_callback (probe.client, countXrun, &probe);
    jack_on_shutdown (probe.client, serverShutDown, &probe);

    if (jack_activate (probe.client) != 0)
    {
        std::fprintf (stderr, "jack_probe: cannot activate\n");
        return 1;
    }

    const auto port = [&] (const char* kind, int c) { return options.target + ":" + kind + std::to_string (c + 1); };
    // Waits until all four ports exist, looking each one up by its full name, such as
    // "ZEB-VARN:in_1", on every poll. The target may therefore start after the probe.
    const bool targetUp = waitFor (options.timeout, [&] {
        for (int c = 0; c < numChannels; ++c)
            if (jack_port_by_name (probe.client, port ("in_", c).c_str()) == nullptr
                || jack_port_by_name (probe.client, port ("out_", c).c_str()) == nullptr)
                return false;
        return true;
    });

    if (! targetUp)
    {
        std::fprintf (stderr, "jack_probe: %s has no in_1/in_2/out_1/out_2 ports\n", options.target.c_str());
        jack_client_close (probe.client);
        return 1;
    }

    // Connections come after activation because JACK refuses them for ports of an inactive client.
    // The inputs are made exclusive so that nothing else mixes with the tone; the outputs keep
    // their other connections.
    for (int c = 0; c < numChannels; ++c)
    {
        connectOnly (probe.client, port ("in_", c), options.tone > 0.0 ? jack_port_name (probe.toneOut[c]) : nullptr);
        jack_connect (probe.client, port ("out_", c).c_str(), jack_port_name (probe.captureIn[c]));
    }

    // The target runs on its new input for the settle time before any frame is kept, so the start
    // of the tone stays out of the measurement.
    std::this_thread::sleep_for (std::chrono::duration<double> (options.settle));
    probe.recordingOn = true;

    // A vanished server also ends the wait and returns true, which is why serverGone is tested
    // again below. With the defaults the limit is 3 + 20 = 23 s.
    const bool complete = waitFor (options.seconds + options.timeout, [&] {
        return probe.serverGone || probe.recorded.load() == probe.recording[0].size();
    });

    if (! probe.serverGone)
    {
        jack_deactivate (probe.client);
        jack_client_close (probe.client);
    }

    if (! complete || probe.serverGone)
    {
        std::fprintf (stderr, "jack_probe: recording incomplete (%zu of %zu frames)\n", probe.recorded.load(),
                      probe.recording[0].size());
        return 1;
    }

    bool ok = true;

    for (int c = 0; c < numChannels; ++c)
    {
        auto& samples = probe.recording[c];
        size_t nonFinite = 0;
        // Bad samples are counted and then zeroed, so that the level and frequency below remain
        // meaningful numbers. The count alone already fails the check.
        for (auto& s : samples)
            if (! std::isfinite (s))
            {
                ++nonFinite;
                s = 0.0f;
            }

        const auto level = audio::rms (samples);
        // The floor keeps log10 away from zero: pure silence prints as -200.0 dBFS.
        std::printf ("  %s:out_%d  rms %6.1f dBFS  non-finite %zu", options.target.c_str(), c + 1,
                     20.0 * std::log10 (std::max (level, 1.0e-10)), nonFinite);
        ok = ok && nonFinite == 0;

        if (options.tone > 0.0)
        {
            const auto frequency = audio::peakFrequency (samples, rate, 50.0, 4000.0);
            const auto cents = audio::centsBetween (frequency, options.expect);
            std::printf ("  %.2f Hz (%+.2f cents from %.2f)", frequency, cents, options.expect);
            // The result is accumulated instead of returned, so both channels are printed even if
            // the first fails. Level is judged only with a tone, since silence is a valid answer
            // to unconnected inputs.
            ok = ok && level > silentRms && std::abs (cents) <= maxCents;
        }

        std::printf ("\n");
    }

    std::printf ("  server %.0f Hz / %u frames, xruns while probing: %d\n", rate, period, probe.xruns.load());
    return ok ? 0 : 1;
}
