/*
 * Walks the bytes one sequence at a time, rebuilding each code point to judge its value as well as
 * its shape.
 */
#include "plugin/presets/StrictUtf8.h"

namespace StrictUtf8
{
bool isValid (const unsigned char* bytes, size_t size) noexcept
{
    for (size_t i = 0; i < size && bytes[i] != 0;)
    {
        const unsigned lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        unsigned codePoint = 0, smallest = 0;
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            codePoint = lead & 0x1f;
            // The least value that needs this length: C0 AF decodes to 2F, below 80, and is
            // refused as overlong.
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            codePoint = lead & 0x0f;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            codePoint = lead & 0x07;
            smallest = 0x10000;
        }
        else
            return false;

        // The sequence's last byte is at i + extra, which must lie inside the buffer.
        if (i + extra >= size)
            return false;
        for (size_t j = 1; j <= extra; ++j)
        {
            if ((bytes[i + j] & 0xc0) != 0x80)
                return false;
            // Six bits a byte: C3 A9 gives 3, then 3 * 64 + 41 = 233.
            codePoint = (codePoint << 6) | (bytes[i + j] & 0x3fu);
        }
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}
}
