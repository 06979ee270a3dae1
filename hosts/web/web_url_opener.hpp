// Links from the game open in a new browser tab; store links as the store's web page.
#pragma once

#include "engine/app/url_opener.hpp"

namespace web {

/// With "noopener" the browser gives no handle on the new tab, so a tab that a pop-up blocker
/// stopped cannot be told from one that opened: both count as handed over.
class WebUrlOpener : public engine::UrlOpener {
  public:
    void open(const std::string& url) override;
};

}  // namespace web
