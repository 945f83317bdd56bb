# Compile and link flags for every target of the build.
add_compile_options(-Wall -Wextra)

# Hardened as Debian builds its packages: a stack protector, fortified libc
# calls (they need the optimiser) and relocations bound at start and then
# read-only.
add_compile_options(-fstack-protector-strong $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro,-z,now)
