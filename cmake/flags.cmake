# Compile and link flags for every target of the build.
add_compile_options(-Wall -Wextra)

# Warnings as errors are the project's own check, made where the compiler is
# known (`make test`, and so CI): a build of the source elsewhere, with
# another compiler or other optimisation, warns but goes on. The tests and the
# benchmark take it up (orvanta_warnings_as_errors() in their folders); the
# core keeps the flags above.
#
# GCC 12 at -O3 (Release) warns of overlapping copies inside libstdc++'s own
# string concatenation ("..." + std::string), which it never makes; there
# that warning is shown but fails nothing. (Only there: clang-tidy, which reads
# the build's compile commands, knows no such warning.)
option(ORVANTA_WERROR "Fail the build of the tests and the benchmark on a compiler warning" OFF)
macro(orvanta_warnings_as_errors)
  if(ORVANTA_WERROR)
    add_compile_options(-Werror
      $<$<AND:$<CONFIG:Release>,$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-error=restrict>)
  endif()
endmacro()

option(ORVANTA_FUZZ "Build only the core, the bridge's parts and the fuzz targets, with clang's libFuzzer" OFF)

if(ORVANTA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang (scripts/fuzz configures clang 16)")
  endif()
  # Coverage for libFuzzer in every object, address and undefined-behaviour
  # checks that stop at the first finding. Clang 16 announces concepts below
  # the level GCC 12's <expected> asks for; it implements what the header
  # needs, so the macro is raised to the final value.
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all
    -fno-omit-frame-pointer -U__cpp_concepts -D__cpp_concepts=202002L)
  add_link_options(-fsanitize=address,undefined)
else()
  # Hardened as Debian builds its packages: a stack protector, fortified libc
  # calls (they need the optimiser) and relocations bound at start and then
  # read-only.
  add_compile_options(-fstack-protector-strong $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
