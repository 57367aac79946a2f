#include "plugin/standalone/DesktopScale.h"

#include <gtest/gtest.h>

TEST (DesktopScale, GdkScaleFirstThenXftDpiThenOne)
{
    const struct
    {
        const char* gdkScale;
        const char* resources;
        float scale;
    } cases[] = {
        { "", "", 1.0f },
        { "2", "", 2.0f },
        { "2", "Xft.dpi:\t144\n", 2.0f }, // GTK's own scale wins
        { "", "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2.0f },
        { "", "Xft.dpi: 144", 1.5f },
        { "", "Xft.dpi:\t120.5\n", 120.5f / 96.0f },
        { "", "Xft.dpi:\t72\n", 1.0f },     // smaller than the editor's own size is not offered
        { "", "Xft.dpi:\t960\n", 4.0f },    // at most four times
        { "1.5", "Xft.dpi:\t192\n", 2.0f }, // GTK reads whole numbers only
        { "0", "", 1.0f },                  //
        { "abc", "", 1.0f },                //
        { "", "Xft.dpi:\tlarge\n", 1.0f },  //
        { "", "Xft.dpi:\t-192\n", 1.0f },   //
        { "", "*dpi:\t192\n", 1.0f },       // another resource
        { "", "Xft.dpi\n", 1.0f },          //
        { "99999999999", "", 1.0f },        //
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (desktopScale (c.gdkScale, c.resources), c.scale) << "GDK_SCALE=" << c.gdkScale << " " << c.resources;
}
