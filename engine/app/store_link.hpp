// Store links on machines without a store app: "market://" links become the store's web page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/app/url_opener.hpp"

namespace engine {

/// The store's web address (build setting QUINDREL_STORE_WEB_ADDRESS), with no trailing slash.
std::string_view storeWebAddress();

/// "market://details?id=X" as the store's web page (address + "/details?id=X"); any other link
/// is returned as it is.
std::string storeWebLink(std::string_view url);

/// Opens store links as their web pages through `inner`; other links pass unchanged.
class StoreWebUrlOpener : public UrlOpener {
  public:
    explicit StoreWebUrlOpener(std::unique_ptr<UrlOpener> inner) : inner_(std::move(inner)) {}
    void open(const std::string& url) override { inner_->open(storeWebLink(url)); }

  private:
    std::unique_ptr<UrlOpener> inner_;
};

}  // namespace engine
