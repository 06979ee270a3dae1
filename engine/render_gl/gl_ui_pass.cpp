/*
 * Draws the UI over the whole screen, canvas by canvas, by walking each canvas's tree of objects.
 * Layout and clip are handed down from parent to child, and an object's own images and text are
 * queued before its children, so children cover parents and later siblings cover earlier ones.
 * Quads collect in a batch that is flushed at the latest when the last canvas is done. The screen
 * rectangle and scale must be set before the walk, because culling and clipping read them; the
 * clip last applied and the stack of clipping objects carry over from one visit to the next.
 */
#include "engine/render_gl/gl_ui_pass.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

// The object's turn about the screen's normal, in radians (counter-clockwise on screen).
float screenTurn(const GameObject& object) {
    const Quat q = object.transform().rotation();
    if (q.z == 0 && (q.x == 0 || q.y == 0)) return 0;  // upright, as nearly every image is
    // The angle about z of a quaternion: a quarter turn has w = z = 0.7071, which gives atan2(1,
    // 0), or half pi.
    return std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
}

void collectCanvases(const GameObject& object, std::vector<const Canvas*>& out) {
    if (object.destroyed() || !object.activeInHierarchy()) return;
    if (const Canvas* c = componentOf<Canvas>(object)) {
        // A canvas inside another draws as part of it.
        if (c->enabled() && c->shown()) out.push_back(c);
        // The search stops at the first canvas found, even a disabled one, so nothing below a
        // disabled canvas is drawn.
        return;
    }
    for (const auto& child : object.children()) collectCanvases(*child, out);
}

// Rectangles that do not meet give a size of 0, not a negative one: spans 0 to 100 and 150 to 200
// give x0 = 150, x1 = 100 and width 0.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Whether `r` shows anything of `view`: an image wholly outside draws nothing, and its sheet
// need not be loaded (a closed menu waits beside the screen).
bool overlaps(const Rect& r, const Rect& view) {
    return r.x < view.x + view.width && view.x < r.x + r.width && r.y < view.y + view.height &&
           view.y < r.y + r.height;
}

}  // namespace

void GlUiPass::draw(const Engine& engine, int widthPx, int heightPx) {
    const GlProgram& program = programs_.tinted;
    if (!program.id()) return;
    std::vector<const Canvas*> canvases;
    for (const auto& root : engine.roots()) collectCanvases(*root, canvases);
    if (canvases.empty()) return;
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder() < b->sortingOrder();
    });

    // At least 1 by 1, since the scale below divides by it and the projection needs a span.
    Vec2 screen = glm::max(engine.screenSize(), Vec2(1, 1));
    screen_ = {0, 0, screen.x, screen.y};
    pixelsPerUnit_ = Vec2(static_cast<float>(widthPx), static_cast<float>(heightPx)) / screen;
    Mat4 toClip = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f);
    batch_.setQuadMatrix(programs_, program, toClip);
    // Reset together with the batch's own clip: applyClip compares against this field and skips a
    // clip it believes is already set.
    applied_ = {};
    batch_.setClip(nullptr);
    for (const Canvas* canvas : canvases) {
        batch_.beginSegment(canvas);
        clipObjects_.clear();
        visit(canvas->gameObject(), {}, true, {});
    }
    batch_.setClip(nullptr);
    batch_.flush();
}

// The clip comes by value, so narrowing it reaches the object's descendants but not its siblings.
// An object without a RectTransform passes on its parent's layout; the top canvas takes its own
// from layoutOf.
void GlUiPass::visit(const GameObject& object, const RectLayout& parent, bool top, Clip clip) {
    if (object.destroyed() || !object.activeInHierarchy()) return;
    const RectTransform* rect = nullptr;
    const Canvas* canvas = nullptr;
    const ScrollRect* scroll = nullptr;
    const Selectable* control = nullptr;
    for (const auto& c : object.components()) {
        if (c->destroyed()) continue;
        const Component* p = c.get();
        if (!rect) rect = dynamic_cast<const RectTransform*>(p);
        if (!canvas) canvas = dynamic_cast<const Canvas*>(p);
        if (!scroll) scroll = dynamic_cast<const ScrollRect*>(p);
        if (!control) control = dynamic_cast<const Selectable*>(p);
    }
    // collectCanvases has already checked the top canvas; a disabled nested one hides its whole
    // subtree.
    if (!top && canvas && !canvas->enabled()) return;
    RectLayout own = top ? layoutOf(object) : rect ? rect->layoutIn(parent) : parent;

    // A scroll view shows its content only inside its view (its viewport, or itself).
    bool scrolling = scroll && scroll->enabled();
    const GameObject* view = scrolling ? &scroll->clipObject() : nullptr;
    // An object clips when it is its own scroll view's window, or when a scroll view above it put
    // it on the stack. Nested clips intersect, so an inner one cannot show more than the outer.
    bool clipsHere = view == &object || std::find(clipObjects_.begin(), clipObjects_.end(),
                                                  &object) != clipObjects_.end();
    if (clipsHere) {
        clip.rect = clip.on ? intersect(clip.rect, own.rect) : own.rect;
        clip.on = true;
    }
    // The viewport is another object, so it waits on the stack for its own visit to find it. The
    // pop after the children must match this push: a return added between them would leave it
    // there.
    if (view && view != &object) clipObjects_.push_back(view);

    for (const auto& c : object.components()) {
        if (c->destroyed() || !c->enabled()) continue;
        if (auto* image = dynamic_cast<const Image*>(c.get())) {
            Color tint = image->color();
            // The control is one on the same object, and being disabled wins over being pressed.
            // The tint is changed before premultiplying, which needs the final alpha.
            if (control && control->enabled()) {
                if (!control->interactable()) {
                    tint.a *= kDisabledAlpha;
                } else if (control->pressed()) {
                    tint.r *= kPressedShade;
                    tint.g *= kPressedShade;
                    tint.b *= kPressedShade;
                }
            }
            GlColor color = GlColor::premultiplied(tint);
            if (color.transparent() || own.rect.width <= 0 || own.rect.height <= 0) continue;
            if (!overlaps(own.rect, clip.on ? intersect(clip.rect, screen_) : screen_)) continue;
            applyClip(clip);
            GlSprite sprite;
            bool flat = image->image().empty() ||
                        (image->image().ends_with(".json") && image->sprite().empty());
            if (flat) {
                quad(own.rect, Vec4(0, 0, 1, 1), color, textures_.white().id(), true);
            } else if (textures_.resolve(image->image(), image->sprite(), sprite)) {
                // A sprite turns with its object about the screen's normal (a spinner); its
                // rect, and so what it catches, stays upright.
                quad(own.rect, sprite.uv, color, sprite.texture->id(), sprite.opaque,
                     screenTurn(object));
            } else {
                // A sprite that does not resolve (reported once) marks its place.
                quad(own.rect, Vec4(0, 0, 1, 1), GlColor::premultiplied({1, 0, 1, tint.a}),
                     textures_.magenta().id(), true);
            }
        } else if (auto* text = dynamic_cast<const Text*>(c.get())) {
            applyClip(clip);
            drawText(*text);
        }
    }
    for (const auto& child : object.children()) visit(*child, own, false, clip);
    if (view && view != &object) clipObjects_.pop_back();
}

void GlUiPass::applyClip(const Clip& clip) {
    if (clip.on == applied_.on && (!clip.on || clip.rect == applied_.rect)) return;
    applied_ = clip;
    if (!clip.on) {
        batch_.setClip(nullptr);
        return;
    }
    // Edges are rounded, not sizes, so clips that share an edge share a pixel edge. At 1.5 pixels
    // per unit, x = 3 and width 5 give edges 4.5 and 12, rounded to 5 and 12: 7 pixels.
    float x0 = std::round(clip.rect.x * pixelsPerUnit_.x);
    float y0 = std::round(clip.rect.y * pixelsPerUnit_.y);
    float x1 = std::round((clip.rect.x + clip.rect.width) * pixelsPerUnit_.x);
    float y1 = std::round((clip.rect.y + clip.rect.height) * pixelsPerUnit_.y);
    auto whole = [](float v) { return static_cast<GLint>(std::clamp(v, -1e6f, 1e6f)); };
    const PixelRect box{whole(x0), whole(y0), std::max(0, whole(x1) - whole(x0)),
                        std::max(0, whole(y1) - whole(y0))};
    batch_.setClip(&box);
}

void GlUiPass::quad(const Rect& r, Vec4 uv, GlColor color, GLuint texture, bool opaqueTexels,
                    float turn) {
    const GlQuadStyle style = styleFor(programs_, programs_.tinted.id(), opaqueTexels, color);
    batch_.use(style.program, texture, style.blend);
    Vec3 corners[4] = {{r.x, r.y, 0},
                       {r.x + r.width, r.y, 0},
                       {r.x + r.width, r.y + r.height, 0},
                       {r.x, r.y + r.height, 0}};
    if (turn != 0) {
        const Vec2 c = r.center();
        const float cs = std::cos(turn), sn = std::sin(turn);
        // Turns each corner about the rectangle's centre: with a quarter turn, an offset of (2, 1)
        // becomes (-1, 2).
        for (Vec3& p : corners) {
            const Vec2 d = Vec2(p) - c;
            p = Vec3(c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs, 0);
        }
    }
    GlVertex q[4];
    makeQuad(q, corners, uv, color);
    batch_.add(q);
}

void GlUiPass::drawText(const Text& text) {
    if (text.text().empty()) return;
    GlColor color = GlColor::premultiplied(text.color());
    if (color.transparent()) return;
    const Font& font = text.font();
    if (font.isFallback()) return;  // no outlines to draw; the font library said so
    float px = text.pixelSize();
    // Written as a negation so that NaN, for which px >= 1 is false, is refused too.
    if (!(px >= 1) || !std::isfinite(px)) return;
    // Glyphs are baked at whole sizes and scaled by k: 24.4 is baked at 24 and drawn about 1.017
    // times as large, while 24 gives exactly 1. Only at exactly 1 do positions snap to whole
    // units.
    int baked = std::clamp(static_cast<int>(std::lround(px)), 1, GlGlyphAtlas::kMaxBakedSize);
    float k = px / static_cast<float>(baked);
    bool snap = k == 1.0f;

    for (const TextLine& line : text.layoutLines()) {
        std::u32string chars = decodeUtf8(line.text);
        float pen = line.baseline.x;
        float base = snap ? std::round(line.baseline.y) : line.baseline.y;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            char32_t c = chars[i];
            const GlGlyphAtlas::Glyph* g = glyphs_.glyph(font, baked, c);
            if (!g && glyphs_.full()) {
                // Draw what uses the old glyphs, then fill the texture afresh.
                batch_.flush();
                glyphs_.reset();
                g = glyphs_.glyph(font, baked, c);
            }
            if (g && !g->blank) {
                // Only the drawn position is rounded, not the pen: advances of 7.4 put glyphs at
                // 0, 7 and 15, where rounding the pen itself would give 0, 7 and 14.
                float x = snap ? std::round(pen) : pen;
                // Glyph offsets grow downwards from the baseline while canvas y grows upwards, so
                // y1 gives the bottom edge.
                const Vec3 corners[4] = {{x + g->x0 * k, base - g->y1 * k, 0},
                                         {x + g->x1 * k, base - g->y1 * k, 0},
                                         {x + g->x1 * k, base - g->y0 * k, 0},
                                         {x + g->x0 * k, base - g->y0 * k, 0}};
                // The glyph's top row is its first: v1 at the bottom edge, v0 at the top.
                GlVertex q[4];
                makeQuad(q, corners, Vec4(g->u0, g->v1, g->u1, g->v0), color);
                batch_.use(programs_.tinted.id(), glyphs_.texture(), GlBlend::Alpha);
                batch_.add(q);
            }
            // The pen moves even when the glyph was blank or could not be had, and by the true
            // size px, not the baked one, so spacing does not depend on baking.
            pen += font.advance(c, px);
            if (i + 1 < chars.size()) pen += font.kerning(c, chars[i + 1], px);
        }
    }
}

}  // namespace engine
