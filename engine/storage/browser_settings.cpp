/*
 * Keeps each setting as a text entry in localStorage, or in a Map that lasts as long as the page
 * when the browser refuses it. The constructor's open call picks the store and puts it in
 * Module.quindrelStore; the other JavaScript helpers work on that object, so it has to run before
 * them. Values go through encodeSetting on the way in and decodeSetting on the way out, under keys
 * that carry the prefix by which removeAll finds them again.
 */
#include "engine/storage/browser_settings.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "engine/storage/setting_text.hpp"

namespace {

// Each call below runs to its end before it returns: localStorage is synchronous, so a write is
// on the browser's disk queue (and seen by a reload) when the engine's setter returns. Without
// localStorage (refused, or a page that is no window) a plain object stands in.
// clang-format off
EM_JS(int, browser_store_open, (), {
    try {
        var s = window.localStorage;
        // A trial write, since a browser can hand out the object and still throw on setItem; the
        // throw then selects the Map here rather than at the first setting.
        s.setItem("quindrel-probe", "1");
        s.removeItem("quindrel-probe");
        Module.quindrelStore = s;
        return 1;
    } catch (e) {
        var values = new Map();
        Module.quindrelStore = {
            getItem: function(k) { return values.has(k) ? values.get(k) : null; },
            setItem: function(k, v) { values.set(k, String(v)); },
            removeItem: function(k) { values.delete(k); },
            keys: function() { return Array.from(values.keys()); }
        };
        return 0;
    }
});

// Returns a malloc'd UTF-8 copy that the caller must free, or 0 for an absent key. The size counts
// bytes, not characters: "é" needs 2 plus the terminator.
EM_JS(char*, browser_store_get, (const char* key), {
    var v = Module.quindrelStore.getItem(UTF8ToString(key));
    if (v == null) return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});

// A throw from setItem becomes 0, which write turns into a C++ exception.
EM_JS(int, browser_store_set, (const char* key, const char* value), {
    try {
        Module.quindrelStore.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, browser_store_remove, (const char* key), {
    Module.quindrelStore.removeItem(UTF8ToString(key));
});

EM_JS(void, browser_store_remove_prefix, (const char* prefix), {
    var p = UTF8ToString(prefix);
    var s = Module.quindrelStore;
    var keys = s.keys ? s.keys() : Object.keys(s);
    for (var i = 0; i < keys.length; ++i)
        if (keys[i].startsWith(p)) s.removeItem(keys[i]);
});
// clang-format on

struct FreeText {
    // Matches the _malloc in browser_store_get; delete would be wrong here.
    void operator()(char* p) const { std::free(p); }
};

}  // namespace

namespace engine {

BrowserSettings::BrowserSettings(Engine& engine, std::string prefix)
    : Settings(engine), prefix_(std::move(prefix)) {
    durable_ = browser_store_open() == 1;
    if (!durable_)
        engine.log(
            "settings: the browser gives no localStorage; settings last until the page "
            "closes",
            LogLevel::Warning);
}

std::optional<SettingValue> BrowserSettings::read(std::string_view key) const {
    const std::string name = entry(key);
    std::unique_ptr<char, FreeText> text(browser_store_get(name.c_str()));
    if (!text) return std::nullopt;
    std::optional<SettingValue> value = decodeSetting(text.get());
    if (!value)
        engine().log("settings: localStorage entry '" + name +
                         "' is not a stored setting; its default is used",
                     LogLevel::Warning);
    return value;
}

void BrowserSettings::write(std::string_view key, const SettingValue& value) {
    const std::string name = entry(key);
    if (!browser_store_set(name.c_str(), encodeSetting(value).c_str()))
        throw std::runtime_error("settings: the browser refused to store '" + name +
                                 "' (its storage for this site is full); free some in the "
                                 "browser's site settings");
}

void BrowserSettings::remove(std::string_view key) {
    browser_store_remove(entry(key).c_str());
}

void BrowserSettings::removeAll() {
    browser_store_remove_prefix(prefix_.c_str());
}

}  // namespace engine
