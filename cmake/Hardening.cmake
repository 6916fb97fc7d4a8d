# Debian's usual hardening, for the program and everything built with it: a stack protector,
# the relocations read-only and bound at start (-z relro, -z now), a position-independent
# executable, and the checked variants of the C library's calls (_FORTIFY_SOURCE). The
# checks need optimisation, and the sanitizers do their own, so the Debug and sanitizer
# builds leave fortify out. Test programs that wrap a C library call at link time wrap its
# checked variant too (tests/support/ReadFault.cpp).
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
add_link_options(LINKER:-z,relro,-z,now)
if(NOT VANTREL_SANITIZE)
  # -U first: some compilers define a level of their own, and a redefinition is a warning.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
