# Cross-building for aarch64 on Debian with its cross toolchain (g++-aarch64-linux-gnu)
# and the arm64 multiarch -dev packages; programs run through qemu-user, which finds
# the arm64 libraries under / (binfmt_misc need not be registered).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /)

# Libraries and headers of the target come from the multiarch folders; programs
# run during the build (JUCE's juceaide, the host's tools) from the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
