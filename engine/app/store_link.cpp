/*
 * Turns market links into web links by swapping the scheme for the store's address and returns
 * other links unchanged.
 */
#include "engine/app/store_link.hpp"

#include <cctype>

#ifndef QUINDREL_STORE_WEB_ADDRESS
#define QUINDREL_STORE_WEB_ADDRESS "https://play.google.com/store/apps"
#endif

namespace engine {

std::string_view storeWebAddress() {
    std::string_view address = QUINDREL_STORE_WEB_ADDRESS;
    while (!address.empty() && address.back() == '/') address.remove_suffix(1);
    return address;
}

std::string storeWebLink(std::string_view url) {
    constexpr std::string_view scheme = "market://";
    if (url.size() < scheme.size()) return std::string(url);
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return std::string(url);
    return std::string(storeWebAddress()) + "/" + std::string(url.substr(scheme.size()));
}

}  // namespace engine
