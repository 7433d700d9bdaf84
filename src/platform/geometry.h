#pragma once
// Points, rectangles and 2D affine transforms of the display tree.

#include <algorithm>
#include <cmath>

namespace halvo {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool empty() const { return !(width > 0) || !(height > 0); }
    // Smallest rectangle holding both; an empty rectangle adds nothing.
    Rect united(const Rect& o) const {
        if (o.empty()) return *this;
        if (empty()) return o;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
    // The part both cover; empty when they do not meet.
    Rect intersected(const Rect& o) const {
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        if (!(r > l) || !(b > t)) return {};
        return {l, t, r - l, b - t};
    }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this ∘ o: first o, then this.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverted() const {
        double det = a * d - b * c;
        if (det == 0) return {};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Bounding box of a rectangle after this transform.
    Rect applyBounds(const Rect& r) const {
        Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                      apply({r.right(), r.bottom()})};
        double l = p[0].x, rr = p[0].x, t = p[0].y, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x), rr = std::max(rr, q.x), t = std::min(t, q.y), bb = std::max(bb, q.y);
        }
        return {l, t, rr - l, bb - t};
    }
};

}  // namespace halvo
