# Gets JUCE. On Debian, scripts/setup.sh hands over a source folder in FETCHCONTENT_SOURCE_DIR_JUCE instead.

file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/juce-version" juce_version)

include(FetchContent)
FetchContent_Declare(JUCE
    GIT_REPOSITORY https://github.com/juce-framework/JUCE.git
    GIT_TAG ${juce_version}
    GIT_SHALLOW TRUE)
FetchContent_MakeAvailable(JUCE)

# What every compilation of JUCE in this project agrees on.
add_library(vemora_juce_settings INTERFACE)
target_compile_definitions(vemora_juce_settings INTERFACE JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0)
target_compile_options(vemora_juce_settings INTERFACE -Wno-multichar)
target_include_directories(vemora_juce_settings SYSTEM INTERFACE "${JUCE_MODULES_DIR}")

if(LINUX)
    # Debian's JUCE comes without its bundled copies of these.
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(vemora_juce_settings INTERFACE PNG::PNG JPEG::JPEG)
endif()
