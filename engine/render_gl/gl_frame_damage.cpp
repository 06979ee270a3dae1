/*
 * Finds the screen areas to redraw by comparing the new plan with the one kept from the previous
 * call. Segments are paired by key from both ends, and paired segments then have their quads
 * matched from both ends in the same way. Whatever stays unmatched gives its boxes from both
 * plans, since a quad's old place needs redrawing as much as its new one. The boxes are then
 * joined until they are few and disjoint, and the new plan becomes the kept one.
 */
#include "engine/render_gl/gl_frame_damage.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace engine {

namespace {

using Segment = GlPlan::Segment;

std::int64_t area(const PixelRect& r) {
    return static_cast<std::int64_t>(r.width) * r.height;
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Strict comparisons: boxes that only share an edge hold no common pixel and do not overlap.
bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

void addBoxes(const GlPlan& plan, const Segment& s, std::size_t from, std::size_t to,
              std::vector<PixelRect>& out) {
    for (std::size_t i = from; i < to; ++i) out.push_back(plan.quads[s.first + i].box);
}

// A pixel that no differing quad of either frame touches is covered by the same quads in the same
// order in both: the quads both segments begin and end with alike are passed over, and the boxes
// of those between, in both frames, may differ.
void compareSegments(const GlPlan& a, const Segment& sa, const GlPlan& b, const Segment& sb,
                     std::vector<PixelRect>& out) {
    auto quadA = [&](std::size_t i) -> const PlannedQuad& { return a.quads[sa.first + i]; };
    auto quadB = [&](std::size_t i) -> const PlannedQuad& { return b.quads[sb.first + i]; };
    std::size_t head = 0;
    while (head < sa.count && head < sb.count && quadA(head).sameLook(quadB(head))) ++head;
    std::size_t tail = 0;
    // Stopping short of the head keeps a quad from being matched twice: for A A against A the head
    // takes one, the tail none, and the second A's box is reported.
    while (tail < sa.count - head && tail < sb.count - head &&
           quadA(sa.count - 1 - tail).sameLook(quadB(sb.count - 1 - tail)))
        ++tail;
    // For A B C against A X C, head and tail are both 1, so the boxes of B and X go out.
    addBoxes(a, sa, head, sa.count - tail, out);
    addBoxes(b, sb, head, sb.count - tail, out);
}

}  // namespace

std::vector<PixelRect> joinBoxes(std::vector<PixelRect> boxes, std::size_t most) {
    std::erase_if(boxes, [](const PixelRect& r) { return r.empty(); });
    most = std::max<std::size_t>(most, 1);
    // Every join starts the search again, because the larger box may now overlap one already
    // passed. Each join removes a box, so the loop ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j)
                if (overlap(boxes[i], boxes[j])) {
                    boxes[i] = unite(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
        if (joined || boxes.size() <= most) continue;
        // Too many apart: join the two whose union adds the least.
        std::size_t bi = 0, bj = 1;
        // -1 means no pair yet. The boxes are disjoint here, so a union is never smaller than its
        // two parts together and a real cost is never negative.
        std::int64_t least = -1;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                // Two 10x10 boxes with a gap of 10 between them, side by side, have a 30x10 union:
                // 300 - 200 = 100 pixels added.
                const std::int64_t added =
                    area(unite(boxes[i], boxes[j])) - area(boxes[i]) - area(boxes[j]);
                if (least < 0 || added < least) least = added, bi = i, bj = j;
            }
        boxes[bi] = unite(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
        joined = true;
    }
    return boxes;
}

std::vector<PixelRect> GlFrameDamage::compare(GlPlan& now, bool whole) {
    // A whole redraw skips the comparison, yet still stores the plan below for the next call.
    whole = whole || !held_ || now.width != last_.width || now.height != last_.height;
    std::vector<PixelRect> boxes;
    if (!whole) {
        const auto& a = last_.segments;
        const auto& b = now.segments;
        std::size_t head = 0;
        while (head < a.size() && head < b.size() && a[head].key == b[head].key) ++head;
        std::size_t tail = 0;
        while (tail < a.size() - head && tail < b.size() - head &&
               a[a.size() - 1 - tail].key == b[b.size() - 1 - tail].key)
            ++tail;
        for (std::size_t i = 0; i < head; ++i) compareSegments(last_, a[i], now, b[i], boxes);
        for (std::size_t i = 0; i < tail; ++i)
            compareSegments(last_, a[a.size() - 1 - i], now, b[b.size() - 1 - i], boxes);
        // Segments without a partner count in full: the old ones uncover what lay beneath, the new
        // ones cover it.
        for (std::size_t i = head; i < a.size() - tail; ++i)
            addBoxes(last_, a[i], 0, a[i].count, boxes);
        for (std::size_t i = head; i < b.size() - tail; ++i)
            addBoxes(now, b[i], 0, b[i].count, boxes);
    }
    // Taken before the swap, after which `now` holds the previous plan.
    const PixelRect screen{0, 0, now.width, now.height};
    std::swap(last_, now);
    now.clear();
    held_ = true;
    if (whole) return screen.empty() ? std::vector<PixelRect>{} : std::vector<PixelRect>{screen};
    return joinBoxes(std::move(boxes), kMostRects);
}

}  // namespace engine
