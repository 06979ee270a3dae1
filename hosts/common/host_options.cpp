/*
 * Turns a list of argument strings into HostOptions in one left-to-right pass. Shared flags are
 * matched first and anything else is offered to the host's own callback, so a host cannot redefine
 * a shared flag. A repeated single-value flag overwrites the earlier one, while --watch
 * accumulates.
 */
#include "hosts/common/host_options.hpp"

#include <charconv>

namespace host {

namespace {

// The whole text must be consumed: for an integer, "12" passes but "12x" and "1.5" stop early and
// throw, as does a value out of range for T.
template <class T>
T parseNumber(const std::string& flag, const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end)
        throw std::invalid_argument(flag + ": '" + text + "' is not a number");
    return value;
}

}  // namespace

void parseHostOptions(const std::vector<std::string>& args, HostOptions& o, const OwnFlags& own) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances the loop's own index, so a value is never read again as a flag. The reference
        // `a` still names the flag afterwards.
        const std::function<const std::string&()> value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--root") {
            o.root = value();
        } else if (a == "--scene") {
            o.scene = value();
        } else if (a == "--frames") {
            o.frames = parseNumber<long long>(a, value());
            if (o.frames < 0) throw std::invalid_argument("--frames must be 0 or more");
        } else if (a == "--dt") {
            o.dt = parseNumber<double>(a, value());
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too.
            if (!(o.dt > 0 && o.dt <= 1))
                throw std::invalid_argument("--dt must be above 0 and at most 1 second");
        } else if (a == "--input") {
            o.input = value();
        } else if (a == "--trace") {
            o.trace = value();
        } else if (a == "--settings") {
            o.settings = value();
        } else if (a == "--watch") {
            o.watch.push_back(value());
        } else if (a == "--on-device") {
            o.onDevice = true;
        } else if (a == "-h" || a == "--help") {
            o.help = true;
            return;
        } else if (!own || !own(a, value)) {
            throw UsageError("unknown flag '" + a + "'");
        }
    }
}

}  // namespace host
