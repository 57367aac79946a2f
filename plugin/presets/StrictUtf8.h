#pragma once

#include <cstddef>

// Strict UTF-8 up to the first zero byte: no stray continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF. The framework's own
// check lets through sequences it then reads past or rewrites differently, so
// text from a file or a saved state is checked with this first.
namespace StrictUtf8
{
bool isValid (const unsigned char* bytes, std::size_t size) noexcept;
}
