// The morph: the three targets' weights, the blend and the squash.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/morph.h"
#include "engine3d/scene.h"

namespace effects {
namespace {

TEST(MorphWeights, SumToOneAndFollowTheirSines) {
  for (float t : {0.0f, 17.0f, 400.0f, 12345.0f}) {
    const auto w = MorphWeights(t);
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-6f) << t;
    const double u = double(t) + 2800.0;
    const double w1 = std::sin(2.0933333333333333 + 0.02 * u) + 1.0;
    const double w2 = std::sin(4.173333333333333 + 0.03 * u) + 1.0;
    EXPECT_NEAR(w[0] / w[1], w1 / w2, 1e-4) << t;
  }
}

TEST(MorphWeights, AWeightIsZeroWhereItsSineIsMinusOne) {
  // The first sine is -1 where 2.0933... + 0.02 u = 3 pi / 2.
  const double u = (3.0 * M_PI / 2.0 - 2.0933333333333333) / 0.02;
  // The target sine is -1 at u = (4.712389 - 2.093333) / 0.02 ≈ 130.95, so its weight (sine + 1)
  // is 0; MorphWeights adds 2800 to t, so the test passes t ≈ -2669.05.
  const auto w = MorphWeights(float(u - 2800.0));
  EXPECT_NEAR(w[0], 0.0f, 1e-6f);
  EXPECT_NEAR(w[1] + w[2], 1.0f, 1e-6f);
}

// Three one-point meshes in a Scene of their own.
struct Targets {
  // Builds a rotator and three targets, each with two points; the blend tests set and read only
  // point 1.
  Targets() {
    engine3d::CreateScene(scene, 4, nullptr);
    rotator = engine3d::AddObject(scene, "Rotator of Vask", engine3d::kMesh);
    engine3d::ReservePoints(*rotator, 2);
    rotator->point_count = 2;
    for (int n = 0; n < 3; ++n) {
      target[n] = engine3d::AddObject(scene, "Rotator of Vask", engine3d::kMesh);
      engine3d::ReservePoints(*target[n], 2);
      target[n]->point_count = 2;
    }
  }
  engine3d::Scene scene;
  engine3d::SceneObject* rotator;
  engine3d::SceneObject* target[3];
};

TEST(MorphBlend, EqualWeightsGiveTheAverageAndAZeroWeightNoInfluence) {
  Targets t;
  const float xs[3] = {3.0f, 6.0f, 30.0f};
  for (int n = 0; n < 3; ++n) {
    t.target[n]->points[1] = {xs[n], -xs[n], 2.0f * xs[n]};
    t.target[n]->point_normals[1] = {0.0f, float(n), 1.0f};
  }
  const std::array<const engine3d::SceneObject*, 3> targets = {t.target[0], t.target[1],
                                                               t.target[2]};
  const float third = 1.0f / 3.0f;
  // Equal thirds give the mean of the targets: x = (3 + 6 + 30) / 3 = 13, y = -13, z = 26, and
  // normal y = (0 + 1 + 2) / 3 = 1.
  BlendMorphTargets({third, third, third}, targets, *t.rotator);
  EXPECT_FLOAT_EQ(t.rotator->points[1].x, 13.0f);
  EXPECT_FLOAT_EQ(t.rotator->points[1].y, -13.0f);
  EXPECT_FLOAT_EQ(t.rotator->points[1].z, 26.0f);
  // Normals blend the same way and are not renormalised.
  EXPECT_FLOAT_EQ(t.rotator->point_normals[1].y, 1.0f);
  EXPECT_FLOAT_EQ(t.rotator->point_normals[1].z, 1.0f);

  // With weight 0, target 0's x of 3 adds nothing: x = 1.5 + 22.5 = 24.
  BlendMorphTargets({0.0f, 0.25f, 0.75f}, targets, *t.rotator);
  EXPECT_FLOAT_EQ(t.rotator->points[1].x, 0.25f * 6.0f + 0.75f * 30.0f);
}

TEST(MorphSquash, PerspectiveIs130OverZPlus150) {
  engine3d::Point p{26.0f, -52.0f, -85.0f};  // 130 / 65 = 2
  // The squash multiplies x and y by 130 / (z + 150); z is not checked.
  ProjectMorphPoint(p);
  EXPECT_FLOAT_EQ(p.x, 52.0f);
  EXPECT_FLOAT_EQ(p.y, -104.0f);
}

}  // namespace
}  // namespace effects
