// Where a link opens in a browser: store links ("market://") become the store's web page.
#pragma once

#include <string>
#include <string_view>

namespace web {

/// The store's web page for apps; a "market://details?id=X" link opens
/// kStoreWebAddress + "details?id=X". Held here until the build has one setting for it that the
/// desktop host shares.
inline constexpr std::string_view kStoreWebAddress = "https://play.google.com/store/apps/";

/// The address a browser tab opens for `url`: a market link's store page, anything else as it is.
std::string browserAddress(std::string_view url);

}  // namespace web
