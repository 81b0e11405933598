// Triangulating boundary loops, joining two loops and filling holes.
#include <cstdlib>
#include <iostream>
#include <locale>
#include <sstream>

#include "openmesh/edge_priority.h"
#include "openmesh/tri_mesh.h"
#include "openmesh/tri_mesh_internal.h"

namespace geode {

// Closes gaps in a mesh by cutting boundary loops into triangles, or by walking a band of
// triangles between two loops. Both algorithms ask an edge priority which new edge is best; a
// negative rating rules an edge out, and ratings are cached per vertex pair. Hole filling uses the
// rating that prefers short edges, triangulates each boundary loop by recursive splitting, and
// takes the new faces back if the result is incomplete or too large.
CachedEdgePriority::CachedEdgePriority() { cache_.max_load_factor(1.0); }

void CachedEdgePriority::mark_used(OpenMesh::VertexHandle a, OpenMesh::VertexHandle b) {
  // Overwrites a rating cached earlier. Both directions are written because a lookup returns the
  // first one it finds.
  cache_[Vector<int, 2>(a.idx(), b.idx())] = -1;
  cache_[Vector<int, 2>(b.idx(), a.idx())] = -1;
}

double CachedEdgePriority::priority(OpenMesh::VertexHandle a, OpenMesh::VertexHandle b) {
  // A pair is stored in the order it was first asked for and found in either order. As it is rated
  // only once, edges added to the mesh afterwards do not change a cached value; mark_used() has to
  // do that.
  const auto ab = cache_.find(Vector<int, 2>(a.idx(), b.idx()));
  if (ab != cache_.end()) return ab->second;
  const auto ba = cache_.find(Vector<int, 2>(b.idx(), a.idx()));
  if (ba != cache_.end()) return ba->second;
  const double rating = compute_priority(a, b);
  cache_.emplace(Vector<int, 2>(a.idx(), b.idx()), rating);
  return rating;
}

double ShortEdgePriority::compute_priority(OpenMesh::VertexHandle a, OpenMesh::VertexHandle b) {
  // Joining a vertex to itself or repeating an existing edge is ruled out. Otherwise the rating is
  // the reciprocal length, so an edge of length 2 (0.5) beats one of length 5 (0.2).
  if (a == b || mesh_->edge_between(a, b).is_valid()) return -1;
  const auto d = mesh_->point(a) - mesh_->point(b);
  return 1 / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

namespace {

// One line on standard output, flushed, with numbers as the C locale
// writes them whatever the process locale is.
class Line {
 public:
  Line() { text_.imbue(std::locale::classic()); }
  // A temporary Line lives until the end of its statement, so the text is gathered first and
  // reaches the output in one piece.
  ~Line() {
    text_ << '\n';
    std::cout << text_.str() << std::flush;
  }
  template<class T> Line& operator<<(const T& value) {
    text_ << value;
    return *this;
  }
  Line& operator<<(OpenMesh::VertexHandle v) { return *this << v.idx(); }

 private:
  std::ostringstream text_;
};

// "[a, b, c]" or, with the separator ",", "[a,b,c]".
template<class List> std::string bracketed(const List& items, const char* separator) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << '[';
  bool first = true;
  for (const auto& item : items) {
    text << (first ? "" : separator) << item;
    first = false;
  }
  text << ']';
  return text.str();
}

std::vector<int> indices(std::initializer_list<OpenMesh::VertexHandle> vertices) {
  std::vector<int> result;
  for (const auto v : vertices) result.push_back(v.idx());
  return result;
}

}  // namespace

int TriMesh::triangulate_loop(const std::vector<VertexHandle>& loop, std::vector<FaceHandle>& faces,
                              EdgePriority& priority, bool debug) {
  // A loop of three becomes a face with the loop's own orientation. A longer one is cut in two
  // along the best rated diagonal, and both parts are handled the same way, so a loop of n
  // vertices gives n - 2 triangles if every step succeeds.
  const int n = int(loop.size());
  if (n == 3) {
    const FaceHandle f = add_triangle(loop[0], loop[1], loop[2]);
    if (f.is_valid()) {
      faces.push_back(f);
      return 1;
    }
    if (!debug) return 0;
    Line() << "inserting face " << bracketed(indices({loop[0], loop[1], loop[2]}), ", ") << " failed.";
    if (add_triangle(loop[0], loop[2], loop[1]).is_valid()) {
      Line() << "but inserting " << bracketed(indices({loop[0], loop[2], loop[1]}), ",") << " worked. ";
      return 1;
    }
    Line() << "inserting as isolated face.";
    // The colour properties must exist before set_color can write to them.
    request_face_colors();
    request_vertex_colors();
    const Color black(0, 0, 0, 255);
    VertexHandle copies[3];
    for (int k = 0; k < 3; k++) {
      const Point x = point(loop[k]);  // add_vertex may move the points it would read from
      copies[k] = add_vertex(x);
      set_color(copies[k], black);
    }
    const FaceHandle isolated = add_triangle(copies[0], copies[1], copies[2]);
    faces.push_back(isolated);
    if (isolated.is_valid()) set_color(isolated, black);
    return 0;
  }
  if (n < 3) return 0;

  int b = -1, d = -1;
  double best = -1;
  // Pairs at least two positions apart are tried, and k = 0 stops at n - 2 because position n - 1
  // is its neighbour. For n = 4 that leaves (0, 2) and (1, 3). Ties keep the pair found first.
  for (int k = 0; k <= n - 2; k++)
    for (int l = k + 2; l <= (k == 0 ? n - 2 : n - 1); l++) {
      const double p = priority.priority(loop[k], loop[l]);
      if (p >= 0 && p > best) {
        best = p;
        b = k;
        d = l;
      }
    }
  // Every diagonal is ruled out, so this part of the loop stays open and adds nothing to the
  // count.
  if (b < 0) return 0;

  // Where the loop passes through the chosen vertices more than once, cut
  // between the nearest occurrences that are not neighbours on the loop.
  std::vector<int> P, Q;
  for (int i = 0; i < n; i++) {
    if (loop[i] == loop[b]) P.push_back(i);
    if (loop[i] == loop[d]) Q.push_back(i);
  }
  int gap = n;
  for (const int t : P)
    for (const int u : Q) {
      const int g = std::abs(t - u);
      // Positions 0 and n - 1 are neighbours too: cutting there would leave
      // the whole loop on one side.
      if (g > 1 && g < n - 1 && g < gap) {
        gap = g;
        b = std::min(t, u);
        d = std::max(t, u);
      }
    }

  // Both parts contain the two ends of the cut. With n = 6, b = 1 and d = 4, A takes positions 0,
  // 1, 4, 5 and B takes 1, 2, 3, 4. Since d - b lies between 2 and n - 2, each part has at least
  // three vertices and fewer than n, which ends the recursion.
  std::vector<VertexHandle> A(loop.begin(), loop.begin() + b + 1);
  A.insert(A.end(), loop.begin() + d, loop.end());
  const std::vector<VertexHandle> B(loop.begin() + b, loop.begin() + d + 1);
  if (debug) {
    Line() << "splitting at edge " << loop[b] << " -- " << loop[d] << " with priority " << best << ", new sizes "
           << A.size() << " and " << B.size();
    Line() << "  boundary indices: " << bracketed(P, ", ") << " and " << bracketed(Q, ", ") << ", chose " << b
           << " and " << d;
  }
  // Must come before the recursion: the diagonal is now a side of both parts, and neither may
  // choose it again as a cut between other occurrences of its vertices.
  priority.mark_used(loop[b], loop[d]);
  const int count = triangulate_loop(A, faces, priority, debug);
  return count + triangulate_loop(B, faces, priority, debug);
}

int TriMesh::connect_loops(const std::vector<VertexHandle>& loop0, const std::vector<VertexHandle>& loop1,
                           std::vector<FaceHandle>& faces, EdgePriority& priority, bool verbose) {
  const int size0 = int(loop0.size()), size1 = int(loop1.size());
  if (!size0 || !size1) return 0;
  int m = 0;
  double q = 0;
  for (int i = 0; i < size1; i++) {
    // The first vertex of loop0 is fixed, and the best rated partner on loop1 becomes the starting
    // point m of the walk.
    const double p = priority.priority(loop0[0], loop1[i]);
    if (p > q) {
      q = p;
      m = i;
    }
  }
  // Without a positively rated starting edge nothing is added.
  if (!(q > 0)) return 0;
  const Vec3 l = position(loop0[0]) - position(loop1[m]);
  Line() << "connecting cylinder with edge " << 0 << " -- " << m << ", quality " << q << ", l = "
         << bracketed(std::vector<double>{l.x, l.y, l.z}, ",");

  const size_t before = faces.size();
  int i = 0, j = m;
  bool moved0 = false, moved1 = false;
  // Every step moves along at least one loop until both are done, so the
  // walk takes at most size0 + size1 steps.
  do {
    // The loops are walked in opposite directions, loop0 forwards and loop1 backwards. With size1
    // = 5, position 0 on loop1 is followed by 4.
    const int i1 = (i + 1) % size0, j1 = (j + size1 - 1) % size1;
    // Being at the start counts as done only after a move, since both positions begin there. A
    // finished loop gets -1, so the other one is preferred.
    const bool done0 = i == 0 && moved0, done1 = j == m && moved1;
    const double h = done0 ? -1 : priority.priority(loop0[i1], loop1[j]);
    const double r = done1 ? -1 : priority.priority(loop0[i], loop1[j1]);
    if (verbose) Line() << "walking, qualities " << h << ", " << r;
    // The better new edge decides which loop advances; a tie goes to loop1. The triangle spans the
    // step just taken and the current vertex of the other loop.
    if (h > r) {
      if (verbose) {
        Line() << "walking loop 0 (idx " << i1 << " " << j << ", v " << loop0[i1] << " -- " << loop1[j]
               << ", qualities " << h << " " << r << ")";
        Line() << "adding face " << bracketed(indices({loop0[i], loop0[i1], loop1[j]}), ",") << ", quality " << h
               << " (other " << r << ") on boundary 0";
      }
      faces.push_back(add_triangle(loop0[i], loop0[i1], loop1[j]));
      moved0 = true;
      i = i1;
    } else if (r == -1) {
      Line() << "no valid edge found, advancing both";
      if (!done0) {
        i = i1;
        moved0 = true;
      }
      if (!done1) {
        j = j1;
        moved1 = true;
      }
    } else {
      if (verbose) {
        Line() << "walking loop 1 (idx " << i << " " << j1 << ", v " << loop0[i] << " -- " << loop1[j1]
               << ", qualities " << h << " " << r << ")";
        Line() << "adding face " << bracketed(indices({loop1[j], loop0[i], loop1[j1]}), ",") << ", quality " << r
               << " (other " << h << ") on boundary 1";
      }
      faces.push_back(add_triangle(loop1[j], loop0[i], loop1[j1]));
      moved1 = true;
      j = j1;
    }
    // A rejected triangle is dropped from the list, but the walk has already moved on. The size
    // test keeps entries the caller had in the list from being removed.
    if (faces.size() > before && !faces.back().is_valid()) {
      Line() << "failed (ring1: " << size0 << ", ring2: " << size1 << ")";
      faces.pop_back();
    }
  } while (!(i == 0 && j == m));
  return int(faces.size() - before);
}

std::vector<TriMesh::FaceHandle> TriMesh::fill_hole(const std::vector<HalfedgeHandle>& loop, double max_area) {
  std::vector<VertexHandle> vertices;
  for (const HalfedgeHandle h : loop) vertices.push_back(to_vertex_handle(h));
  ShortEdgePriority priority(*this);
  std::vector<FaceHandle> faces;
  triangulate_loop(vertices, faces, priority, false);
  double total = 0;
  for (const FaceHandle f : faces) total += area(f);
  // A loop of n vertices needs n - 2 triangles, so five vertices need three. The casts to int keep
  // the subtraction from wrapping for loops shorter than two. The total area must be strictly
  // below max_area; otherwise the new faces are deleted and an empty list reports the failure.
  if (int(faces.size()) >= int(vertices.size()) - 2 && max_area > total) return faces;
  delete_faces(faces);
  return {};
}

unsigned TriMesh::fill_holes(double max_area) {
  unsigned filled = 0;
  for (const auto& loop : boundary_loops())
    if (!fill_hole(loop, max_area).empty()) filled++;
  // Collection can renumber elements, and the loops hold halfedge handles, so it runs only after
  // the last loop.
  garbage_collection();
  return filled;
}

}  // namespace geode
