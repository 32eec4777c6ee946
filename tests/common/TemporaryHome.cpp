#include "common/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::File home;

struct HomeEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        char pattern[] = "/tmp/varn-home-XXXXXX";
        ASSERT_NE (::mkdtemp (pattern), nullptr);
        home = juce::File (pattern);
        ::setenv ("HOME", pattern, 1);
        // JUCE reads ~/.config/user-dirs.dirs, now under the temporary home; these keep any
        // other XDG-aware code there too.
        ::unsetenv ("XDG_DOCUMENTS_DIR");
        ::setenv ("XDG_CONFIG_HOME", (juce::String (pattern) + "/.config").toRawUTF8(), 1);
    }

    void TearDown() override { home.deleteRecursively(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment (new HomeEnvironment);
} // namespace

juce::File TemporaryHome::folder()
{
    return home;
}
