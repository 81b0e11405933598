// The cutting order of offset rings and the straight connections between them.
#pragma once

#include <algorithm>
#include <limits>

#include "geode/core/error.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"

namespace qvd {

// Where one ring contour lies in the arrangement of all rings.
struct RingContourFaces {
  int level;     // the ring's position: 0 for the first offset from the walls
  int own_face;  // the face on its left, inside the offset region it bounds
  int far_face;  // the face on its other side
};

// One cut ring: where it is entered, and whether a straight connection from
// the previous ring leads to it (otherwise the tool retracts).
template<class Entry> struct RingVisit {
  int contour;
  Entry entry;
  bool connected;
};

namespace detail {
// The contours of every face on whose left they lie, the later contour first.
inline geode::Nested<int> contours_by_own_face(geode::RawArray<const RingContourFaces> contours,
                                               int face_count) {
  geode::Array<int> own_count(face_count, 0);
  for (const RingContourFaces& c : contours) own_count[c.own_face]++;
  geode::Nested<int> by_own_face(own_count);
  geode::Array<int> filled(face_count, 0);
  for (int i = contours.size() - 1; i >= 0; i--) {
    const int face = contours[i].own_face;
    by_own_face(face, filled[face]++) = i;
  }
  return by_own_face;
}
}  // namespace detail

// Decides the order in which ring contours are cut, where each is entered and
// which consecutive ones are joined. Rings become available from the inside
// out: the contours of a face only once every contour whose far face it is
// has been cut; at first those of the faces that are nobody's far face, face
// by face, the later contour of a face first. Of the available contours the
// one nearest to the current position (initially start) is cut next; on
// equal distances the earlier one in the available list, from which a cut
// contour is removed by moving the last entry into its place. A ring is
// connected to the previous one when the squared distance is below
// connection_length^2, the two are not both of level 0 around the same far
// face, and the straight connection crosses no contour that is still uncut or
// of level 0 (tested in contour order). A connection length of 0 or less
// connects nothing. For rings outside a region (outward, all of level 0: the
// tool runs beyond them, around the region) the rule turns round: two rings
// are joined only around the same far face and from different own faces, so
// that the connection, crossing no ring, runs through the face outside both
// and never through the region within them. Each step asks every available contour for its nearest
// point, bounded by the best distance found so far.
//
// Queries supplies the geometry:
//   bool nearest(int contour, const Vec2& position, real& best_sqr_distance, Entry& entry)
//     when the contour has a point strictly nearer than best_sqr_distance,
//     lowers it to that point's squared distance, sets entry and returns true;
//   Vec2 entry_point(const Entry& entry): the new current position;
//   bool link_crosses(int contour, const Vec2& from, const Entry& to)
//     whether the straight connection from from to the entry crosses the contour.
template<class Entry, class Queries>
geode::Array<RingVisit<Entry>> order_ring_visits(geode::RawArray<const RingContourFaces> contours,
                                                 const geode::Vec2& start,
                                                 geode::real connection_length, Queries& queries,
                                                 bool outward = false) {
  const int n = contours.size();
  int face_count = 0;
  for (const RingContourFaces& c : contours)
    face_count = std::max({face_count, c.own_face + 1, c.far_face + 1});

  geode::Array<int> far_count(face_count, 0);
  for (const RingContourFaces& c : contours) far_count[c.far_face]++;
  const geode::Nested<int> by_own_face = detail::contours_by_own_face(contours, face_count);

  geode::Array<int> available;
  for (int face = 0; face < face_count; face++)
    if (far_count[face] == 0) available.extend(by_own_face[face]);

  geode::Array<char> visited(n, 0);
  geode::Array<RingVisit<Entry>> visits;
  geode::Vec2 position = start;
  while (!available.empty()) {
    geode::real best_sqr_distance = std::numeric_limits<geode::real>::infinity();
    int chosen = -1;
    Entry entry{};
    for (int i = 0; i < available.size(); i++)
      if (queries.nearest(available[i], position, best_sqr_distance, entry)) chosen = i;
    GEODE_ASSERT(chosen >= 0, "an available ring has no nearest point");
    const int c = available[chosen];
    available[chosen] = available.back();
    available.pop();
    visited[c] = 1;

    const RingContourFaces& ring = contours[c];
    bool connected = false;
    if (!visits.empty() && connection_length > 0 &&
        best_sqr_distance < connection_length * connection_length) {
      const RingContourFaces& previous = contours[visits.back().contour];
      connected = outward ? previous.far_face == ring.far_face && previous.own_face != ring.own_face
                          : previous.level != 0 || ring.level != 0 || previous.far_face != ring.far_face;
      for (int k = 0; connected && k < n; k++)
        if ((!visited[k] || contours[k].level == 0) && queries.link_crosses(k, position, entry))
          connected = false;
    }
    visits.append({c, entry, connected});
    position = queries.entry_point(entry);
    if (--far_count[ring.far_face] == 0) available.extend(by_own_face[ring.far_face]);
  }
  return visits;
}

}  // namespace qvd
