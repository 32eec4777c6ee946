# varn_core: every JUCE module the system uses, compiled once, plus our own sources.
# Consumers (plug-in targets, tests, benchmarks) get the module headers and switches through the
# INTERFACE properties, so no consumer compiles a JUCE module again.

add_library (varn_core STATIC)

# juce::dsp::FFT runs on FFTW (single precision, linked statically so the plug-in stays
# self-contained); JUCE's own fallback transform is several times slower. The library's symbols
# are kept out of the deliverables' exports so that no other copy in a host process binds to them.
find_library (VARN_FFTW3F_STATIC NAMES libfftw3f.a REQUIRED)

# Highway (Debian's libhwy-dev) is used for its headers only: the SMOOTH voice's vector maths is
# compiled into our code and we choose its CPU target ourselves, so no libhwy is linked.
find_path (VARN_HWY_INCLUDE_DIR hwy/highway.h REQUIRED)

target_link_libraries (varn_core
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        # Debian's JUCE drops its bundled image and zip libraries for the system ones.
        png jpeg z
        # A link item rather than a link option, so it reaches the plug-in through JUCE's
        # intermediate shared-code library.
        -Wl,--exclude-libs,libfftw3f.a ${VARN_FFTW3F_STATIC})

target_compile_definitions (varn_core
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        # Debian's JUCE has no bundled FLAC/Ogg code; the system reads neither format.
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DSP_USE_STATIC_FFTW=1
        # The standalone offers JACK beside ALSA; libjack is opened at run time, so a machine
        # without it still runs on ALSA.
        JUCE_JACK=1
        # The same values juce_add_plugin gives the deliverables, for the code they share.
        JucePlugin_Name="${VARN_PRODUCT_NAME}"
        JucePlugin_VersionString="${PROJECT_VERSION}"
    INTERFACE
        $<TARGET_PROPERTY:varn_core,COMPILE_DEFINITIONS>)

target_include_directories (varn_core
    PRIVATE
        ${VARN_HWY_INCLUDE_DIR}
    PUBLIC
        ${PROJECT_SOURCE_DIR}
    INTERFACE
        $<TARGET_PROPERTY:varn_core,INCLUDE_DIRECTORIES>)

set_target_properties (varn_core PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# Warnings for our own sources only; JUCE's module sources keep JUCE's own flags. clang knows no
# -Wmaybe-uninitialized.
set (varn_gcc_only_warning_flags)
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set (varn_gcc_only_warning_flags -Wno-maybe-uninitialized)
endif ()
set (VARN_WARNING_FLAGS -Wall -Wextra -Wshadow -Wsign-compare -Wunreachable-code -Wcast-align
                        -Woverloaded-virtual -Wreorder -Wnon-virtual-dtor -Wredundant-decls
                        -Wno-implicit-fallthrough ${varn_gcc_only_warning_flags} -Wno-ignored-qualifiers)

# A warning in our own code fails the build (CI builds with the default).
option (VARN_WARNINGS_AS_ERRORS "Treat warnings in the project's own sources as errors" ON)
if (VARN_WARNINGS_AS_ERRORS)
    list (APPEND VARN_WARNING_FLAGS -Werror)
endif ()

# Adds files to varn_core with the project's warning flags.
function (varn_sources)
    target_sources (varn_core PRIVATE ${ARGN})
    foreach (src IN LISTS ARGN)
        get_filename_component (abs "${src}" ABSOLUTE)
        if (abs MATCHES "\\.cpp$")
            set_source_files_properties ("${abs}" TARGET_DIRECTORY varn_core
                PROPERTIES COMPILE_OPTIONS "${VARN_WARNING_FLAGS}")
        endif ()
    endforeach ()
endfunction ()
