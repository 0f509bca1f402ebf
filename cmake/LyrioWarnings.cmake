# Every project target calls lyrio_target_defaults() so the strict settings apply uniformly.
add_library(lyrio_options INTERFACE)
target_compile_options(lyrio_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(LYRIO_WERROR)
  target_compile_options(lyrio_options INTERFACE -Werror)
endif()
target_compile_definitions(lyrio_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER QT_NO_URL_CAST_FROM_STRING)
if(LYRIO_SANITIZE)
  target_compile_options(lyrio_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(lyrio_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(LYRIO_FUZZ)
  # clang 14 cannot emit the function-type check for coroutine frames
  # ("Cannot represent a difference across sections"); that check is off.
  target_compile_options(lyrio_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize=function)
  target_link_options(lyrio_options INTERFACE -fsanitize=address,undefined -fno-sanitize=function)
endif()

function(lyrio_target_defaults target)
  target_link_libraries(${target} PRIVATE lyrio_options)
endfunction()
