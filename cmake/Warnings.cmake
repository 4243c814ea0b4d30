# Adds sources of our own to a target. The warnings go on the files, because JUCE's modules are
# compiled inside the same targets and are not ours to keep clean.
function(vemora_add_sources target)
    target_sources(${target} PRIVATE ${ARGN})
    set_property(SOURCE ${ARGN} PROPERTY COMPILE_OPTIONS
        -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror)
endfunction()

# g++ 12 sees overlapping copies where there are none, in any literal plus a std::string (GCC bug 105329).
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
