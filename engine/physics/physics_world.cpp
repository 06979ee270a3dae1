/*
 * Keeps the list of enabled colliders and answers ray tests by walking a tree of boxes around
 * them. add(), remove() and moved() only record a change; cast() brings the tree up to date
 * through refreshTree() before it walks. raycast() normalises the ray, calls cast() and turns the
 * raw hit into one with handles, and linecast() goes through it. The tree, its boxes and the
 * scratch stack are mutable and shared by const calls, so two casts on one world must not overlap.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/collider.hpp"

namespace engine {

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
    if (PhysicsWorld* w = engine.findService<PhysicsWorld>()) return *w;
    return engine.setService(std::make_unique<PhysicsWorld>());
}

bool PhysicsWorld::contains(const Collider& c) const {
    return c.membership_.world == this;
}

void PhysicsWorld::add(Collider& c) {
    if (c.membership_.world == this) return;
    if (c.membership_.world) c.membership_.world->remove(c);
    c.membership_.world = this;
    c.membership_.slot = static_cast<std::uint32_t>(entries_.size());
    // Handles are made once here, not per hit: a hit then costs no path lookup.
    c.membership_.self = c.refAs(&c);
    c.membership_.object = c.gameObject().ref();
    // Serials are not reused, while remove() reassigns slots; so the rule for equal distances goes
    // by serial.
    entries_.push_back({&c, &c.gameObject().transform(), nextSerial_++});
    c.watchMoves(true);
    treeDirty_ = true;
    ++version_;
}

void PhysicsWorld::remove(Collider& c) {
    if (c.membership_.world != this) return;
    std::uint32_t slot = c.membership_.slot;
    if (slot < entries_.size() && entries_[slot].collider == &c) {
        // The last entry fills the gap, so its collider must learn its new slot. When `c` is
        // itself last, this copies it onto itself before the pop.
        entries_[slot] = entries_.back();
        entries_[slot].collider->membership_.slot = slot;
        entries_.pop_back();
    }
    ++version_;
    treeDirty_ = true;  // the rebuild also forgets the moved list, which may name `c`
    c.watchMoves(false);
    c.membership_.world = nullptr;
    c.membership_.leaf = -1;
    c.membership_.moved = false;
    c.membership_.self = {};
    c.membership_.object = {};
}

void PhysicsWorld::moved(Collider& c) {
    // The flag keeps a collider in the list once however often it moves. With a rebuild due
    // nothing is recorded, since that reads every entry.
    if (c.membership_.world != this || c.membership_.moved || treeDirty_) return;
    c.membership_.moved = true;
    moved_.push_back(&c);
}

namespace {

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether the unit-direction ray enters the box within `maxT`. The boxes are wider than the
// shapes by more than this test's rounding, so it never turns away a real hit.
bool mayEnter(Vec3 lo, Vec3 hi, Vec3 o, Vec3 d, float maxT) {
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i];
        float t2 = (hi[i] - o[i]) / d[i];
        enter = std::max(enter, std::min(t1, t2));
        exit = std::min(exit, std::max(t1, t2));
    }
    // An exit at or past 0 is enough: an origin inside the box may still be outside the shape, so
    // it must go on to the exact test.
    return enter <= exit && exit >= 0 && enter <= maxT;
}

}  // namespace

bool PhysicsWorld::boxOf(const Entry& e, Vec3& lo, Vec3& hi) const {
    const Collider::Cache& s = e.collider->worldShape(*e.transform);
    if (!s.solid) return false;
    const Vec3 at = glm::abs(s.bound);
    // The second term grows with the distance from the world origin, as float rounding does: at
    // coordinate 1000 with radius 1 the margin is 1.001 + 0.1001 = 1.1011.
    const float margin = s.boundRadius * 1.001f + 1e-4f * (1 + std::max({at.x, at.y, at.z}));
    lo = s.bound - Vec3(margin);
    hi = s.bound + Vec3(margin);
    return finite(lo) && finite(hi);
}

// Builds the subtree for a range that must not be empty and returns its node index. A parent is
// stored before its children, so the root is node 0. Nodes are addressed by index until both inner
// calls return, since growth of nodes_ would leave a reference dangling.
int PhysicsWorld::build(std::uint32_t* begin, std::uint32_t* end, int parent) const {
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    nodes_[index].parent = parent;
    if (end - begin == 1) {
        nodes_[index].entry = static_cast<int>(*begin);
        nodes_[index].lo = boxes_[2 * *begin];
        nodes_[index].hi = boxes_[2 * *begin + 1];
        entries_[*begin].collider->membership_.leaf = index;
        return index;
    }
    // Halves by the middle of the box centres along their widest spread.
    Vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    for (const std::uint32_t* i = begin; i != end; ++i) {
        Vec3 centre = (boxes_[2 * *i] + boxes_[2 * *i + 1]) * 0.5f;
        lo = glm::min(lo, centre);
        hi = glm::max(hi, centre);
    }
    Vec3 spread = hi - lo;
    int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
    // Splitting by count leaves neither half empty: three entries give one and two. Comparing lo +
    // hi orders by centre without halving, and the index gives equal centres a fixed order.
    std::uint32_t* mid = begin + (end - begin) / 2;
    std::nth_element(begin, mid, end, [&](std::uint32_t a, std::uint32_t b) {
        float ca = boxes_[2 * a][axis] + boxes_[2 * a + 1][axis];
        float cb = boxes_[2 * b][axis] + boxes_[2 * b + 1][axis];
        return ca < cb || (ca == cb && a < b);
    });
    int left = build(begin, mid, index);
    int right = build(mid, end, index);
    Node& n = nodes_[index];
    n.left = left;
    n.right = right;
    n.lo = glm::min(nodes_[left].lo, nodes_[right].lo);
    n.hi = glm::max(nodes_[left].hi, nodes_[right].hi);
    return index;
}

void PhysicsWorld::rebuildTree() const {
    nodes_.clear();
    loose_.clear();
    scratch_.clear();
    // Dropped without being read: after a remove() it may name a collider that no longer exists.
    moved_.clear();
    boxes_.resize(2 * entries_.size());
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        Collider::Membership& m = entries_[i].collider->membership_;
        m.moved = false;
        m.leaf = -1;
        if (boxOf(entries_[i], boxes_[2 * i], boxes_[2 * i + 1]))
            scratch_.push_back(i);
        else
            loose_.push_back(i);
    }
    if (!scratch_.empty()) build(scratch_.data(), scratch_.data() + scratch_.size(), -1);
    treeDirty_ = false;
}

void PhysicsWorld::refreshTree() const {
    if (!treeDirty_) {
        for (std::size_t k = 0; k < moved_.size() && !treeDirty_; ++k) {
            // These pointers are live, because remove() sets treeDirty_ and then this loop does
            // not run.
            Collider::Membership& m = moved_[k]->membership_;
            m.moved = false;
            const std::uint32_t i = m.slot;
            Vec3 lo, hi;
            // An entry that comes into the tree or leaves it changes the tree's shape.
            if (boxOf(entries_[i], lo, hi) != (m.leaf >= 0)) {
                treeDirty_ = true;
                break;
            }
            if (m.leaf < 0) continue;
            boxes_[2 * i] = lo;
            boxes_[2 * i + 1] = hi;
            nodes_[m.leaf].lo = lo;
            nodes_[m.leaf].hi = hi;
            // Each ancestor is recomputed from both children, not just widened, so boxes can
            // shrink again. The split itself stays as built.
            for (int n = nodes_[m.leaf].parent; n >= 0; n = nodes_[n].parent) {
                Node& node = nodes_[n];
                node.lo = glm::min(nodes_[node.left].lo, nodes_[node.right].lo);
                node.hi = glm::max(nodes_[node.left].hi, nodes_[node.right].hi);
            }
        }
        moved_.clear();
    }
    if (treeDirty_) rebuildTree();
}

void PhysicsWorld::test(const Entry& e, Vec3 origin, Vec3 dir, float& limit, bool& found,
                        std::uint64_t& bestSerial, RawHit& out) const {
    const Collider& c = *e.collider;
    const Collider::Cache& s = c.worldShape(*e.transform);
    if (!s.solid || !Collider::mayHit(s, origin, dir, limit)) return;
    float t;
    Vec3 n;
    if (!c.exact(s, origin, dir, limit, t, n)) return;
    // The nearest hit; of equal ones, the collider that entered first: the same answer in
    // whatever order the colliders are tested.
    if (!found || t < limit || e.serial < bestSerial) {
        // exact() accepts only t <= limit, so a lower serial here means a nearer or equal hit.
        // With a hit at 5 from serial 7, another at 5 replaces it for serial 3 but not for serial
        // 9.
        found = true;
        bestSerial = e.serial;
        limit = t;
        out.collider = e.collider;
        out.distance = t;
        out.normal = n;
    }
}

bool PhysicsWorld::cast(Vec3 origin, Vec3 dir, float maxDistance, RawHit& out) const {
    refreshTree();
    bool found = false;
    std::uint64_t bestSerial = 0;
    float limit = maxDistance;
    // Entries without a box go first; a hit among them already shortens limit for the walk.
    for (std::uint32_t i : loose_) test(entries_[i], origin, dir, limit, found, bestSerial, out);
    if (nodes_.empty()) return found;
    scratch_.clear();
    scratch_.push_back(0);
    while (!scratch_.empty()) {
        const Node& n = nodes_[scratch_.back()];
        scratch_.pop_back();
        // limit falls to the nearest hit so far, so boxes beyond it drop out; a box entered
        // exactly at limit stays, as it may hold an equal hit.
        if (!mayEnter(n.lo, n.hi, origin, dir, limit)) continue;
        if (n.entry >= 0) {
            test(entries_[static_cast<std::size_t>(n.entry)], origin, dir, limit, found, bestSerial,
                 out);
        } else {
            // Right goes on first, so the left child is popped first; the order does not change
            // the answer.
            scratch_.push_back(static_cast<std::uint32_t>(n.right));
            scratch_.push_back(static_cast<std::uint32_t>(n.left));
        }
    }
    return found;
}

std::optional<RaycastHit> PhysicsWorld::toHit(const Ray& ray, Vec3 dir, const RawHit& raw) const {
    RaycastHit hit;
    hit.collider = raw.collider->membership_.self;
    hit.object = raw.collider->membership_.object;
    hit.point = ray.origin + raw.distance * dir;
    hit.normal = raw.normal;
    hit.distance = raw.distance;
    return hit;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance) const {
    float len = glm::length(ray.direction);
    // cast() expects a unit direction and does not check it. The negated comparisons also refuse
    // NaN.
    if (!(len > 0) || !std::isfinite(len) || !(maxDistance >= 0)) return std::nullopt;
    Vec3 dir = ray.direction / len;
    RawHit raw;
    if (!cast(ray.origin, dir, maxDistance, raw)) return std::nullopt;
    return toHit(ray, dir, raw);
}

std::optional<RaycastHit> PhysicsWorld::linecast(Vec3 from, Vec3 to) const {
    // Equal points give a direction of zero length, which raycast() answers with no hit.
    return raycast(Ray{from, to - from}, glm::length(to - from));
}

std::optional<RaycastHit> raycast(Engine& engine, const Ray& ray, float maxDistance) {
    // Looks the world up without creating one, so a query in an engine that has none simply finds
    // nothing.
    if (const PhysicsWorld* w = engine.findService<PhysicsWorld>())
        return w->raycast(ray, maxDistance);
    return std::nullopt;
}

std::optional<RaycastHit> linecast(Engine& engine, Vec3 from, Vec3 to) {
    if (const PhysicsWorld* w = engine.findService<PhysicsWorld>()) return w->linecast(from, to);
    return std::nullopt;
}

}  // namespace engine
