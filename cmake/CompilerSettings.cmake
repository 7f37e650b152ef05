# One interface target carries the warning and sanitizer flags, so every target gets the same.
add_library(quillav_compiler_settings INTERFACE)
target_compile_options(quillav_compiler_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Wunused -Woverloaded-virtual -Wimplicit-fallthrough)

if(QUILLAV_SANITIZE)
    target_compile_options(quillav_compiler_settings INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(quillav_compiler_settings INTERFACE -fsanitize=address,undefined)
endif()
