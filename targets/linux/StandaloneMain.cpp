// The standalone's entry point on Linux. SIGTERM (a logout, kill, a service stop) and SIGINT
// (Ctrl+C) ask the application to quit the way a system quit request does, so the state and
// settings are written and the exit code is 0. JUCE's own SIGINT handler quits without saving the
// state, and SIGTERM would otherwise end the process on the spot.

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

// JUCE's standalone wrapper defines it, making its StandaloneFilterApp.
juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
int quitRequests = -1;

// Only async-signal-safe calls: the message thread does the rest when the eventfd turns readable.
void requestQuit (int)
{
    const auto savedErrno = errno;
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (quitRequests, &one, sizeof (one));
    errno = savedErrno;
}

void quitRequested (int fd)
{
    uint64_t count = 0;
    [[maybe_unused]] const auto got = ::read (fd, &count, sizeof (count));

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

// Called by JUCEApplicationBase::main once the message manager exists (it installs JUCE's SIGINT
// handler, which this replaces) and before the message loop runs.
juce::JUCEApplicationBase* createApplication()
{
    quitRequests = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (quitRequests >= 0)
    {
        juce::LinuxEventLoop::registerFdCallback (quitRequests, quitRequested);

        // One request per signal kind: if the quit hangs, the same signal again ends the process.
        struct sigaction action = {};
        action.sa_handler = requestQuit;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigaction (SIGTERM, &action, nullptr);
        sigaction (SIGINT, &action, nullptr);
    }

    return juce_CreateApplication();
}
} // namespace

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
