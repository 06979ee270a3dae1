#include "hosts/web/web_url_opener.hpp"

#include <emscripten.h>

#include "engine/app/store_link.hpp"

namespace {

// noopener: the opened page gets no handle back on the game's page.
// clang-format off
EM_JS(void, page_open_tab, (const char* url), {
    Module.quindrelPage.openTab(UTF8ToString(url));
});
// clang-format on

}  // namespace

namespace web {

void WebUrlOpener::open(const std::string& url) {
    page_open_tab(engine::storeWebLink(url).c_str());
}

}  // namespace web
