#include "hosts/web/store_link.hpp"

#include <cctype>

namespace web {

std::string browserAddress(std::string_view url) {
    constexpr std::string_view market = "market://";
    if (url.size() < market.size()) return std::string(url);
    // Schemes are case-insensitive, as the application's check of links treats them.
    for (std::size_t i = 0; i < market.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != market[i]) return std::string(url);
    return std::string(kStoreWebAddress) + std::string(url.substr(market.size()));
}

}  // namespace web
