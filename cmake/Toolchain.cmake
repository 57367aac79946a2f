# What the compilers must offer: GCC 12 or clang 14 and later (vector shuffles and
# conversions of GCC's vector extensions), and no fast-math anywhere, since the
# engine's exactness rests on IEEE arithmetic in the order written.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 12)
    message(FATAL_ERROR "GCC ${CMAKE_CXX_COMPILER_VERSION} is too old: QEL SORVEK needs GCC 12 or later, or clang 14 or later")
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
    message(FATAL_ERROR "clang ${CMAKE_CXX_COMPILER_VERSION} is too old: QEL SORVEK needs clang 14 or later, or GCC 12 or later")
endif()

string(TOUPPER "${CMAKE_BUILD_TYPE}" qel_build_type)
foreach(flags CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_${qel_build_type} CMAKE_C_FLAGS CMAKE_EXE_LINKER_FLAGS
              CMAKE_SHARED_LINKER_FLAGS CMAKE_MODULE_LINKER_FLAGS)
    if("${${flags}}" MATCHES "-ffast-math|-Ofast|-funsafe-math-optimizations")
        message(FATAL_ERROR "${flags} asks for fast-math (${${flags}}); the sound engine must not be built with it")
    endif()
endforeach()

# Arithmetic in exactly the order written: no contraction into fused multiply-adds
# (which aarch64 compilers and clang do by default), no fast-math. The sound engine
# and the JUCE code it runs (vector operations, ramps) compile with these, and hand
# them on to whatever compiles their headers.
add_library(qel_exactness INTERFACE)
target_compile_options(qel_exactness INTERFACE -ffp-contract=off -fno-fast-math)

# Hardened like Debian's own packages: a read-only relocation table, bound at load.
add_link_options(LINKER:-z,relro LINKER:-z,now)
