#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
// Every kit test runs with HOME in a fresh temporary folder, so Documents (and the kit's settings
// files in it) never touch the real home folder.
class TempHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // ctest runs many of these processes at once: the folder name must be unique to this one.
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("kit_tests_home_" + juce::String (::getpid()) + "_"
                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_FALSE (home.exists());
        ASSERT_TRUE (home.createDirectory().wasOk());
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DOCUMENTS_DIR");
    }

    void TearDown() override { home.deleteRecursively(); }

private:
    juce::File home;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new TempHomeEnvironment);
} // namespace
