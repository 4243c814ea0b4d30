# Builds everything, JUCE and the bundle included, under a sanitizer.

set(VEMORA_SANITIZER "" CACHE STRING "address (which brings undefined with it), thread, or nothing")

if(VEMORA_SANITIZER STREQUAL "address")
    set(sanitizers address,undefined,float-cast-overflow)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
else()
    set(sanitizers ${VEMORA_SANITIZER})
endif()

if(sanitizers)
    add_compile_options(-fsanitize=${sanitizers} -O1 -g1 -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${sanitizers})
endif()
