/*
 * Checks that market links are rewritten to the store's web address, and that this happens below
 * the application, whose trace keeps the original link.
 */
#include "engine/app/store_link.hpp"

#include <gtest/gtest.h>

#include "engine/app/application.hpp"

TEST(StoreLink, MarketLinksBecomeTheStoresWebPageOthersPass) {
    const std::string web(engine::storeWebAddress());
    ASSERT_FALSE(web.empty());
    // The rewritten link adds its own slash, so the base address must not end in one.
    EXPECT_NE(web.back(), '/');
    EXPECT_EQ(engine::storeWebLink("market://details?id=com.a.b"), web + "/details?id=com.a.b");
    EXPECT_EQ(engine::storeWebLink("MARKET://search?q=pub:X"), web + "/search?q=pub:X");
    for (const char* other : {"https://quindrel.example/privacy", "market:/x", "", "market"})
        EXPECT_EQ(engine::storeWebLink(other), other);
}

TEST(StoreLink, TheTraceKeepsTheLinkAsTheGameAskedForIt) {
    engine::Engine e;
    e.trace().setRecording(true);
    auto recording = std::make_unique<engine::RecordingUrlOpener>();
    // Taken before the opener is moved into the rewriting wrapper, which then owns it.
    auto* seen = recording.get();
    engine::Application app(e, {},
                            std::make_unique<engine::StoreWebUrlOpener>(std::move(recording)));
    EXPECT_TRUE(app.openUrl("market://details?id=com.a.b"));
    ASSERT_EQ(seen->urls().size(), 1u);
    EXPECT_EQ(seen->urls()[0], std::string(engine::storeWebAddress()) + "/details?id=com.a.b");
    ASSERT_EQ(e.trace().lines().size(), 1u);
    EXPECT_NE(e.trace().lines()[0].find("\"url\":\"market://details?id=com.a.b\""),
              std::string::npos)
        << e.trace().lines()[0];
}
