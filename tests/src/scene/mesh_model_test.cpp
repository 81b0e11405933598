/*
 * Checks the mesh model and the nodes that hold one: bounds, face normals, ray hits, and the
 * errors and warnings from reading files. Models are made from two corners, from a radius and
 * length, from a mesh or from a path, then changed by scale, transform or a move of the lower
 * corner. Ray hits come from a pick tree that is built aside for large meshes, so those tests call
 * waitUntilBuilt() before they insist on a hit. The file tests write small meshes into a temporary
 * folder and read them back.
 */
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

#include "openmesh/tri_mesh.h"
#include "scene/OMeshModel.h"
#include "scene/OMeshNode.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "scene_test_support.h"

namespace {

using geode::Vec3;

TEST(MeshModelTest, BoundsAfterEachOperation) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<OMeshModel>()> make;
    Vec3 min, max;
  };
  const auto box = [] { return std::make_unique<OMeshModel>(Vec3(1, 2, 3), Vec3(4, 6, 9)); };
  // The box measures 3 x 4 x 6. Scaling by 2 gives 6 x 8 x 12 with the lower corner put at the
  // origin. Moving the corner to (-5, 0.5, 7) keeps the size, so the upper corner becomes (-2,
  // 4.5, 13).
  const Case kCases[] = {
      {"box", box, Vec3(1, 2, 3), Vec3(4, 6, 9)},
      {"cylinder along +x", [] { return std::make_unique<OMeshModel>(20.0, 100.0); },
       Vec3(0, -20, -20), Vec3(100, 20, 20)},
      {"scale about the origin, then to the origin",
       [&] { auto m = box(); m->scale(2); return m; }, Vec3(0, 0, 0), Vec3(6, 8, 12)},
      {"rigid transform, then to the origin",
       [&] {
         auto m = box();
         // The quarter turn swaps the x and y sizes, 3 x 4 x 6 to 4 x 3 x 6. The shift by 50
         // leaves no trace, because the lower corner goes back to the origin afterwards.
         m->transform(geode::Frame3(Vec3(50, 50, 50), geode::Rotation<Vec3>::about_z(kPi / 2)));
         return m;
       },
       Vec3(0, 0, 0), Vec3(4, 3, 6)},
      {"lower corner moved", [&] { auto m = box(); m->moveMinCornerTo(Vec3(-5, 0.5, 7)); return m; },
       Vec3(-5, 0.5, 7), Vec3(-2, 4.5, 13)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto model = c.make();
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(model->bounds().min[k], c.min[k], 1e-9);
      EXPECT_NEAR(model->bounds().max[k], c.max[k], 1e-9);
    }
    EXPECT_NEAR(model->sizeX(), c.max.x - c.min.x, 1e-9);
    EXPECT_NEAR(model->sizeY(), c.max.y - c.min.y, 1e-9);
    EXPECT_NEAR(model->sizeZ(), c.max.z - c.min.z, 1e-9);
    EXPECT_TRUE(model->errorText().isEmpty());
    EXPECT_TRUE(model->mesh().has_face_normals());
  }
}

TEST(MeshModelTest, CylinderIsCappedWith360Segments) {
  const OMeshModel cylinder(20.0, 100.0);
  // The expected volume is pi * r * r * length. A prism with 360 sides falls short of the round
  // cylinder by about 0.005 percent, well within the 0.1 percent allowed.
  EXPECT_NEAR(cylinder.mesh().volume(), kPi * 400 * 100, kPi * 400 * 100 * 1e-3);
  // The face tree follows the mesh: a ray along the axis meets both caps.
  const auto hits = cylinder.intersections(geode::Ray<Vec3>(Vec3(-10, 0, 0), Vec3(1, 0, 0)));
  // Starting at x = -10, the ray meets the cap at x = 0 after 10 and the cap at x = 100 after 110.
  // On the axis it may touch several triangles of one cap, so more than two hits are accepted and
  // the nearest and farthest are compared.
  ASSERT_GE(hits.size(), 2u);
  EXPECT_NEAR(hits.front().t_max, 10, 1e-9);
  EXPECT_NEAR(hits.back().t_max, 110, 1e-9);
}

// Runs the function inside an event loop and gives the loop's exit code:
// a model that ended the application would make it -1.
int exitCodeAround(const std::function<void()>& work) {
  QEventLoop loop;
  // The zero timer delays the work until the loop is running. The second timer is set after the
  // work, so a quit that the work asked for is handled before the loop can end with 7.
  QTimer::singleShot(0, &loop, [&] {
    work();
    QTimer::singleShot(0, &loop, [&] { loop.exit(7); });
  });
  return loop.exec();
}

TEST(MeshModelTest, MissingOrUnreadableFilesGiveAnEmptyModelAndTheApplicationRuns) {
  const test_support::TempDir dir;
  // The header promises three vertices and one face, but two vertices follow. The temporary stream
  // closes at the end of the statement, so the file is complete when it is read.
  std::ofstream(dir.file("broken.off")) << "OFF\n3 1 0\n0 0 0\n1 0 0\n";
  struct Case {
    std::string file;
    const char* ending;
  };
  const Case kCases[] = {{"missing.stl", " doesn't exist"}, {"broken.off", " could not be opened"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const QString path = QString::fromStdString(dir.file(c.file));
    LogCapture log;
    std::unique_ptr<OMeshModel> model;
    EXPECT_EQ(exitCodeAround([&] { model = std::make_unique<OMeshModel>(path); }), 7);
    EXPECT_EQ(model->errorText(), QString("The mesh file") + c.ending);
    // A failed model stays usable: it has empty bounds and no faces, and a ray gives no hits, so
    // callers need no special case before picking.
    EXPECT_TRUE(model->bounds().empty());
    EXPECT_EQ(model->mesh().n_faces(), 0u);
    EXPECT_TRUE(model->intersections(geode::Ray<Vec3>(Vec3(0, 0, 0), Vec3(1, 0, 0))).empty());
    ASSERT_EQ(log.all().size(), 1u);
    EXPECT_EQ(log.all()[0].type, QtWarningMsg);
    // The path goes to the log alone. The error text kept by the model leaves it out.
    EXPECT_EQ(log.all()[0].text, model->errorText() + ": " + path);
  }
}

TEST(MeshModelTest, ReadsAFileWithANonAsciiName) {
  const test_support::TempDir dir;
  const QString path = QString::fromStdString(dir.file("")) + QStringLiteral("Fr\u00e4skopf \u00d8.stl");
  // encodeName gives the bytes Qt itself uses for this name on disk, so the stream creates the
  // very file that the model then opens.
  std::ofstream(QFile::encodeName(path).toStdString())
      << "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 3 0\n"
         "endloop\nendfacet\nendsolid t\n";
  const OMeshModel model(path);
  EXPECT_TRUE(model.errorText().isEmpty()) << model.errorText().toStdString();
  EXPECT_EQ(model.mesh().n_faces(), 1u);
  EXPECT_NEAR(model.sizeY(), 3, 1e-9);
}

TEST(MeshModelTest, KeepsTheReadersWarningsForTheUser) {
  const test_support::TempDir dir;
  const std::string facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 3 0\nendloop\nendfacet\n";
  // Three vertices, one of them with a z that is not a number, hence the count of 1 in the
  // expected warning.
  const std::string nanFacet =
      "facet normal 0 0 1\nouter loop\nvertex 5 0 0\nvertex 7 0 nan\nvertex 5 3 0\nendloop\nendfacet\n";
  struct Case {
    const char* name;
    std::string text;
    QString warning;
  };
  // In these cases the model still loads. What the reader noticed goes to warningText(), while
  // errorText() stays empty.
  const Case kCases[] = {
      {"whole", "solid t\n" + facet + "endsolid t\n", QString()},
      {"without endsolid", "solid t\n" + facet,
       QStringLiteral("The STL file ends without 'endsolid': it may have been cut short.")},
      {"not finite", "solid t\n" + facet + nanFacet + "endsolid t\n",
       QStringLiteral("1 vertex with a coordinate that is not a finite number.")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The same file is written again for each case, and truncating it removes the previous text.
    std::ofstream(dir.file("part.stl"), std::ios::trunc) << c.text;
    const OMeshModel model(QString::fromStdString(dir.file("part.stl")));
    EXPECT_TRUE(model.errorText().isEmpty()) << model.errorText().toStdString();
    // The last case has a good facet and a bad one. At least the good one has to survive, and
    // whether the other is kept is left open.
    EXPECT_GE(model.mesh().n_faces(), 1u);
    EXPECT_EQ(model.warningText(), c.warning);
  }
}

// The machine meshes are named through a Qt search-path prefix.
TEST(MeshModelTest, ReadsAFileThroughASearchPathPrefix) {
  const test_support::TempDir dir;
  std::ofstream(dir.file("part.stl"))
      << "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 3 0\n"
         "endloop\nendfacet\nendsolid t\n";
  QDir::addSearchPath("meshtest", QString::fromStdString(dir.file("")));
  const OMeshModel model(QStringLiteral("meshtest:part.stl"));
  // Search paths are global to the application, so the prefix is taken away again. The model read
  // its file in the constructor and no longer needs it.
  QDir::setSearchPaths("meshtest", {});
  EXPECT_TRUE(model.errorText().isEmpty()) << model.errorText().toStdString();
  EXPECT_EQ(model.mesh().n_faces(), 1u);
}

TEST(MeshNodeTest, FadingFrameOpacityByDistance) {
  struct Case {
    float distance, opacity;
  };
  // The sign of the distance does not matter. Up to 300 the frame is invisible, then opacity is
  // (distance - 300) / 1300 * 0.4 + 0.05, which starts just above 0.05 and reaches 0.45 at 1600,
  // where it stays. A distance that is not a number gives 0.
  const Case kCases[] = {{300, 0}, {-299, 0}, {301, float(1.0 / 1300 * 0.4 + 0.05)}, {1600, 0.45f},
                         {5000, 0.45f}, {-5000, 0.45f}, {std::nanf(""), 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.distance);
    EXPECT_FLOAT_EQ(OFadingFrameMeshNode::opacityForDistance(c.distance), c.opacity);
  }
  EXPECT_NEAR(OFadingFrameMeshNode::opacityForDistance(301), 0.0503, 1e-4);
}

TEST(MeshNodeTest, FadingFrameInvalidatesOnlyWhenItsOpacityChanges) {
  const auto frame = std::make_shared<OFadingFrameMeshNode>(
      std::make_unique<OMeshModel>(Vec3(0, 0, 0), Vec3(1, 1, 1)), 7, "frame", 2000.0);
  EXPECT_FLOAT_EQ(frame->opacity(), 0.45f);
  QSignalSpy spy(frame.get(), &OSceneNode::invalidated);
  // Both 2000 and 3000 lie beyond 1600, so the opacity remains 0.45 and no redraw is asked for.
  frame->onZoomChanged(3000);
  EXPECT_EQ(spy.count(), 0);
  // At 100 the opacity falls to 0. That is one change with one signal, and the node counts as
  // hidden.
  frame->onZoomChanged(100);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_TRUE(frame->isHidden());
}

TEST(MeshNodeTest, StlModelOperations) {
  const auto node = std::make_shared<OSTLNode>(std::make_unique<OMeshModel>(Vec3(1, 2, 3), Vec3(4, 6, 9)), 3, "stl");
  EXPECT_EQ(node->modelSize(), Vec3(3, 4, 6));
  EXPECT_EQ(node->boundingBox(), geode::Box3(Vec3(1, 2, 3), Vec3(4, 6, 9)));
  QSignalSpy spy(node.get(), &OSceneNode::invalidated);

  // A zero quaternion keeps the orientation but moves the corner home.
  node->rotateModel(0, 0, 0, 0);
  EXPECT_EQ(node->pickMesh()->bounds(), geode::Box3(Vec3(0, 0, 0), Vec3(3, 4, 6)));
  // Unnormalised: a quarter turn about z.
  node->rotateModel(2, 0, 0, 2);
  // The quaternion (2, 0, 0, 2) has equal w and z parts, so half the angle is 45 degrees once it
  // is normalised. The 3 x 4 footprint becomes 4 x 3.
  EXPECT_NEAR(node->pickMesh()->sizeX(), 4, 1e-9);
  EXPECT_NEAR(node->pickMesh()->sizeY(), 3, 1e-9);
  node->scaleModel(0.5);
  node->moveModelTo(Vec3(10, 10, 10));
  // The node keeps its own copy of the size, which still shows the original 3 x 4 x 6 after the
  // turn and the scaling. It takes updateModelSize() to bring it to 2 x 1.5 x 3.
  EXPECT_EQ(node->modelSize(), Vec3(3, 4, 6));
  node->updateModelSize();
  EXPECT_NEAR(node->modelSize().x, 2, 1e-9);
  EXPECT_NEAR(node->pickMesh()->bounds().min.z, 10, 1e-9);
  // None of these operations signals a redraw, and the node's bounding box is still the one from
  // construction. A caller cannot rely on either to follow the model.
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(node->boundingBox(), geode::Box3(Vec3(1, 2, 3), Vec3(4, 6, 9)));

  // The model now spans (10, 10, 10) to (12, 11.5, 13), so a ray down at x = y = 11 meets its top.
  const geode::Ray<Vec3> down(Vec3(11, 11, 100), Vec3(0, 0, -1));
  EXPECT_FALSE(std::isnan(node->intersectRay(down).x));
  // The caller becomes the owner and the node is left without a model. Its pick mesh is then null,
  // and a ray gives NaN, the sign for no hit.
  const std::unique_ptr<OMeshModel> model = node->takeModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(node->pickMesh(), nullptr);
  EXPECT_TRUE(std::isnan(node->intersectRay(down).x));
}

// A ray straight down from 100 above the middle of a sphere model's bounds,
// a little beside the middle (clear of the facets' edges): its hits with the
// model, and the two it should have.
struct SphereHits {
  std::vector<double> found, expected;
};

SphereHits hitsNearTheMiddle(const OMeshModel& model) {
  const double r = model.sizeZ() / 2;
  // The offsets grow with the radius, so the ray passes the same spot of the sphere at any scale.
  // The radius must stay below 100 for the ray to start outside.
  const Vec3 beside(0.0037 * r, 0.0213 * r, 100);
  SphereHits hits;
  const Vec3 centre = (model.bounds().min + model.bounds().max) / 2;
  for (const auto& hit : model.intersections(geode::Ray<Vec3>(centre + beside, Vec3(0, 0, -1))))
    hits.found.push_back(hit.t_max);
  // Half the chord through the sphere at this offset. For radius 1 it is about 0.9998, so the hits
  // are expected at 99.0002 and 100.9998.
  const double half = std::sqrt(r * r - beside.x * beside.x - beside.y * beside.y);
  hits.expected = {100 - half, 100 + half};
  return hits;
}

// ASSERT_EQ needs a function that returns void. On a wrong count it leaves this helper before the
// loop can read past the end of the list.
void expectSphereHits(const std::vector<double>& found, const std::vector<double>& expected, double radius) {
  ASSERT_EQ(found.size(), 2u) << testing::PrintToString(found);
  // The flat facets lie slightly inside the true sphere, and that gap grows with the radius, so
  // the tolerance does too.
  for (size_t i = 0; i < 2; i++) EXPECT_NEAR(found[i], expected[i], 1e-3 * radius);
}

// A sphere large enough that its pick tree is built aside: after every
// change it picks nothing or the new shape, never the old one, and the new
// shape once its tree is built.
TEST(MeshModelTest, ALargeModelPicksItsCurrentShapeOnceItsTreeIsBuilt) {
  auto mesh = geode::new_<geode::TriMesh>();
  mesh->add_sphere(Vec3(0, 0, 0), 1, 200);
  // Below this number of faces the test would not exercise a tree that is built aside.
  ASSERT_GE(int(mesh->n_faces()), OPickTree::kFacesBuiltAside);
  OMeshModel model(mesh);
  struct Case {
    const char* name;
    std::function<void(OMeshModel&)> change;
  };
  const Case kCases[] = {
      {"as read", [](OMeshModel&) {}},
      {"raised by half its radius", [](OMeshModel& m) { m.moveMinCornerTo(m.bounds().min + Vec3(0, 0, 0.5)); }},
      {"scaled by 3", [](OMeshModel& m) { m.scale(3); }},
      {"turned, then back to the origin",
       [](OMeshModel& m) { m.transform(geode::Frame3(Vec3(0, 0, 0), geode::Rotation<Vec3>::about_z(kPi / 3))); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The changes add up on one model, so the radius goes 1, 1, 3, 3 through the cases.
    c.change(model);
    const double radius = model.sizeZ() / 2;
    const SphereHits early = hitsNearTheMiddle(model);
    // No hit is fine while the tree is being built, but hits that do come must fit the new shape.
    // After the raise by 0.5 the ray starts 0.5 higher as well, so a tree of the old shape would
    // answer 99.5002 instead of 99.0002 and fail.
    if (!early.found.empty()) expectSphereHits(early.found, early.expected, radius);
    model.pickTree().waitUntilBuilt();
    const SphereHits built = hitsNearTheMiddle(model);
    expectSphereHits(built.found, built.expected, radius);
  }
}

// Changes in a row, each asking for a tree while the last is being built:
// the tree that stays is the last shape's.
TEST(MeshModelTest, OfRebuildsInARowTheLastShapeIsPicked) {
  auto mesh = geode::new_<geode::TriMesh>();
  mesh->add_sphere(Vec3(0, 0, 0), 1, 200);
  OMeshModel model(mesh);
  for (int i = 0; i < 5; i++) {
    // Even passes scale by 3 and odd ones by 0.5, so the radius runs 3, 1.5, 4.5, 2.25, 6.75. A
    // tree left from an earlier pass would miss the expected hits by far more than the tolerance.
    model.scale(i % 2 ? 0.5 : 3);
    model.moveMinCornerTo(Vec3(i, 2 * i, 3 * i));
  }
  model.pickTree().waitUntilBuilt();
  // After the wait there must be a tree, even though newer requests overtook the earlier ones.
  ASSERT_NE(model.pickTree().tree(), nullptr);
  const double radius = model.sizeZ() / 2;
  EXPECT_NEAR(radius, 6.75, 1e-2);  // 3 x 0.5 x 3 x 0.5 x 3
  const SphereHits hits = hitsNearTheMiddle(model);
  expectSphereHits(hits.found, hits.expected, radius);
}

// Normals kept through a move or a uniform scale are those a fresh
// computation gives, as are those recomputed after a turn (on a mesh large
// enough to be computed in parts).
TEST(MeshModelTest, FaceNormalsMatchTheShapeAfterEachOperation) {
  struct Case {
    const char* name;
    std::function<void(OMeshModel&)> change;
  };
  // Scaling by -1 mirrors the mesh through the origin. A normal comes from the cross product of
  // two edges, and negating both edges leaves it as it was, so the kept normals remain right there
  // too.
  const Case kCases[] = {
      {"moved", [](OMeshModel& m) { m.moveMinCornerTo(Vec3(5, -3, 2)); }},
      {"scaled by 2.5", [](OMeshModel& m) { m.scale(2.5); }},
      {"scaled by -1", [](OMeshModel& m) { m.scale(-1); }},
      {"turned about x",
       [](OMeshModel& m) { m.transform(geode::Frame3(Vec3(1, 2, 3), geode::Rotation<Vec3>::about_x(kPi / 5))); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new sphere for each case, so that rounding from one change does not carry over into the
    // next.
    auto mesh = geode::new_<geode::TriMesh>();
    mesh->add_sphere(Vec3(0, 0, 0), 2, 120);
    OMeshModel model(mesh);
    c.change(model);
    // The copy brings the kept normals along, and the update replaces them with ones computed from
    // the current vertices. The copy has the same face order, so normals can be compared index by
    // index.
    geode::TriMesh fresh(model.mesh());
    fresh.update_face_normals();
    for (int f = 0; f < int(fresh.n_faces()); f++) {
      const auto kept = model.mesh().normal(geode::TriMesh::FaceHandle(f));
      const auto computed = fresh.normal(geode::TriMesh::FaceHandle(f));
      for (int k = 0; k < 3; k++) ASSERT_NEAR(kept[k], computed[k], 1e-12) << "face " << f;
    }
  }
}

}  // namespace
