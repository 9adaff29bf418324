// Stored window places: kept in the settings, read back, and brought onto the screens there are now.
#include "platform/FormPlacement.h"
#include "platform/SettingsStore.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

// Each row gives a stored top-left and size, the screens' available areas and the rectangle
// expected back. A window is shifted, keeping its size, until it fits one screen. For example,
// 1000,900 sized 731x442 on the 1280x1000 primary ends at 549,558, which is 1280-731 and 1000-442.
// A size larger than any screen becomes the whole primary area.
TEST(WindowPlacement, storedPlacesAreBroughtOntoTheScreens)
{
    const QRect primary(0, 0, 1280, 1000);   // available area: task bar below
    const QRect second(1280, 0, 1920, 1080); // to the right of it
    const struct {
        const char* name;
        QPoint topLeft;
        QSize size;
        QList<QRect> screens;
        // This is the expected rectangle. With no screens listed, the stored place comes back
        // unchanged, however far off it is.
        QRect placed;
    } cases[] = {
        {"on the primary screen: unchanged", {49, 110}, {731, 442}, {primary, second}, {49, 110, 731, 442}},
        {"on the second screen: unchanged", {1400, 100}, {800, 600}, {primary, second}, {1400, 100, 800, 600}},
        {"far off to the right and below", {100000, 100000}, {800, 600}, {primary, second}, {480, 400, 800, 600}},
        {"far off to the left and above", {-100000, -100000}, {800, 600}, {primary, second}, {0, 0, 800, 600}},
        {"absurd size", {100000, 100000}, {2147483647, 2147483647}, {primary}, primary},
        {"hanging off the right edge", {1000, 900}, {731, 442}, {primary}, {549, 558, 731, 442}},
        {"mostly on the second screen", {1200, 50}, {800, 600}, {primary, second}, {1280, 50, 800, 600}},
        {"the second screen is gone", {1400, 100}, {800, 600}, {primary}, {480, 100, 800, 600}},
        {"no screens known", {100000, 5}, {10, 10}, {}, {100000, 5, 10, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placedOnScreens(c.topLeft, c.size, c.screens), c.placed) << c.name;
}

// A placement is read back only when it was stored whole. ResForm holds just Left and a zero
// Width, so the read gives an empty result rather than a partial one.
TEST(FormPlacementTest, StoredPlacementReadsBackAndIncompleteOnesAreIgnored)
{
    SettingsSandbox sandbox;
    EXPECT_FALSE(readFormPlacement("Telva", "MainForm"));

    // A negative left edge and the maximised state must both survive the round trip unchanged.
    const TFormPlacement placement{-20, 30, 800, 600, StoredWindowState::Maximised};
    writeFormPlacement("Telva", "MainForm", placement);
    EXPECT_EQ(readFormPlacement("Telva", "MainForm"), placement);

    SettingsStore store("Telva");
    store.beginGroup("ResForm");
    store.writeDword("Left", 10);
    store.writeDword("Width", 0);
    store.sync();
    EXPECT_FALSE(readFormPlacement("Telva", "ResForm"));
}
