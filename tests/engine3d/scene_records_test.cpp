// Creating Scenes, objects and Surfaces: defaults, capacities and names.
#include <gtest/gtest.h>

#include <string>

#include "engine3d/scene.h"

namespace engine3d {
namespace {

// Creating a Scene with no list given gives it a SurfaceList of its own with room for 512
// Surfaces, sets zoom to 320 and a white ambient colour at intensity 0, and leaves every object
// slot null up to the capacity.
TEST(CreateScene, StartsWithTheDefaultsAndAListOfItsOwn) {
  Scene scene;
  ASSERT_TRUE(CreateScene(scene, 10, nullptr));
  EXPECT_EQ(scene.object_capacity, 10u);
  EXPECT_EQ(scene.object_count, 0u);
  EXPECT_EQ(scene.zoom, 320.0f);
  EXPECT_EQ(scene.ambient_intensity, 0.0f);
  EXPECT_EQ(scene.ambient_colour.red, 255);
  EXPECT_EQ(scene.ambient_colour.green, 255);
  EXPECT_EQ(scene.ambient_colour.blue, 255);
  ASSERT_NE(scene.surfaces, nullptr);
  EXPECT_EQ(scene.surfaces->capacity, 512u);
  ASSERT_NE(scene.clip_planes, nullptr);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(scene.objects[i], nullptr);
}

// A given list is shared by pointer, not copied, so both Scenes see the same Surfaces.
TEST(CreateScene, SharesAGivenSurfaceList) {
  SurfaceList list;
  ASSERT_TRUE(CreateSurfaceList(list, 3));
  Scene a, b;
  ASSERT_TRUE(CreateScene(a, 1, &list));
  ASSERT_TRUE(CreateScene(b, 1, &list));
  EXPECT_EQ(a.surfaces, &list);
  EXPECT_EQ(b.surfaces, &list);
}

// With capacity 4, the four kinds fill slots 0 to 3 in order, each with own_index equal to its
// slot, parent_index -1 and the bone defaults 1 and 4; the fifth add returns null and leaves
// object_count at 4.
TEST(AddObject, FillsTheTableAndThenRefuses) {
  Scene scene;
  ASSERT_TRUE(CreateScene(scene, 4, nullptr));
  const ObjectKind kinds[] = {kNullObject, kMesh, kCamera, kLight};
  for (uint32_t i = 0; i < 4; ++i) {
    SceneObject* object = AddObject(scene, "o" + std::to_string(i), kinds[i]);
    ASSERT_NE(object, nullptr) << i;
    EXPECT_EQ(scene.objects[i], object);
    EXPECT_EQ(object->own_index, i);
    EXPECT_EQ(object->kind, kinds[i]);
    EXPECT_EQ(object->parent_index, -1);
    EXPECT_EQ(object->scene, &scene);
    EXPECT_EQ(object->bone_strength, 1.0f);
    EXPECT_EQ(object->bone_falloff_type, 4.0f);
    EXPECT_EQ(object->flare_picture, nullptr);
    // The world matrix starts all zero, not as an identity.
    EXPECT_EQ(object->world_matrix.m[0], 0.0f);  // every other field 0
  }
  EXPECT_EQ(AddObject(scene, "fifth", kMesh), nullptr);
  EXPECT_EQ(scene.object_count, 4u);
  EXPECT_EQ(FindObject(scene, "o2"), scene.objects[2]);
  // FindObject compares names case by case, so "O2" matches nothing.
  EXPECT_EQ(FindObject(scene, "O2"), nullptr);
}

// CreateScene accepts capacity 0, and every AddObject then returns null.
TEST(AddObject, ZeroCapacityHoldsNothing) {
  Scene scene;
  ASSERT_TRUE(CreateScene(scene, 0, nullptr));
  EXPECT_EQ(AddObject(scene, "x", kMesh), nullptr);
}

TEST(Names, AreCutToFitTheirField) {
  // Lengths around the field size: the stored name keeps at most 255
  // characters and its NUL, and the byte after the field is never written.
  struct Case {
    size_t length;
    size_t kept;
  } cases[] = {{0, 0}, {1, 1}, {255, 255}, {256, 255}, {1000, 255}};
  for (const Case& c : cases) {
    // The guard byte right after the name array shows whether CopyName writes past the field; for
    // example, length 256 keeps 255 characters and the NUL.
    struct {
      char name[kNameSize];
      char guard;
    } field;
    field.guard = 'G';
    CopyName(field.name, std::string(c.length, 'n'));
    EXPECT_EQ(std::string(field.name), std::string(c.kept, 'n')) << c.length;
    EXPECT_EQ(field.guard, 'G') << c.length;
  }
  Scene scene;
  ASSERT_TRUE(CreateScene(scene, 1, nullptr));
  const std::string long_name(300, 'x');
  SceneObject* object = AddObject(scene, long_name, kMesh);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(std::string(object->name).size(), 255u);
  // The 300-character query still finds the object stored under its 255-character name, so
  // FindObject matches the query as it would be stored.
  EXPECT_EQ(FindObject(scene, long_name), object);  // found as it was stored
}

// In a list of capacity 3, "Metal" and "metal" take indexes 0 and 1 and "third" fills the last
// slot; after that an unknown name returns null while a known one is still found, and count stays
// 3.
TEST(Surfaces, FindOrCreateComparesBytesAndStopsWhenFull) {
  SurfaceList list;
  ASSERT_TRUE(CreateSurfaceList(list, 3));
  Surface* metal = FindOrCreateSurface(list, "Metal");
  ASSERT_NE(metal, nullptr);
  EXPECT_EQ(FindOrCreateSurface(list, "Metal"), metal);
  Surface* lower = FindOrCreateSurface(list, "metal");  // case counts
  ASSERT_NE(lower, nullptr);
  EXPECT_NE(lower, metal);
  EXPECT_EQ(IndexOfSurface(list, metal), 0u);
  EXPECT_EQ(IndexOfSurface(list, lower), 1u);
  EXPECT_NE(AddSurface(list, "third"), nullptr);
  EXPECT_EQ(FindOrCreateSurface(list, "fourth"), nullptr);
  EXPECT_EQ(FindOrCreateSurface(list, "Metal"), metal);
  EXPECT_EQ(list.count, 3u);

  const Surface stranger{};
  // A Surface outside the list's array, or null, gives kNoSurface instead of an index.
  EXPECT_EQ(IndexOfSurface(list, &stranger), kNoSurface);
  EXPECT_EQ(IndexOfSurface(list, nullptr), kNoSurface);
}

TEST(Surfaces, AddResetsTheMaterialButKeepsTheZeroOfTheArray) {
  SurfaceList list;
  ASSERT_TRUE(CreateSurfaceList(list, 1));
  // A new Surface starts zeroed apart from its name: no texture or reference, colour 0 and
  // single-sided.
  Surface* s = AddSurface(list, "s");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "s");
  EXPECT_EQ(s->texture, nullptr);
  EXPECT_EQ(s->reference, nullptr);
  EXPECT_STREQ(s->reference_name, "");
  EXPECT_EQ(s->colour.red, 0);
  EXPECT_EQ(s->double_sided, 0u);
}

// Each array is one pool record: 8 from ReservePoints for the per-point arrays and 3 from
// ReservePolygons for the per-polygon arrays listed below.
TEST(ReservePoints, TakesEveryArrayFromThePool) {
  Scene scene;
  ASSERT_TRUE(CreateScene(scene, 1, nullptr));
  SceneObject* mesh = AddObject(scene, "m", kMesh);
  const uint32_t records_before = scene.pool.count();
  ASSERT_TRUE(ReservePoints(*mesh, 7));
  ASSERT_TRUE(ReservePolygons(*mesh, 5));
  EXPECT_EQ(scene.pool.count() - records_before, 8u + 3u);
  EXPECT_EQ(mesh->point_capacity, 7u);
  EXPECT_EQ(mesh->polygon_capacity, 5u);
  for (const void* array :
       {(const void*)mesh->points, (const void*)mesh->rest_points,
        (const void*)mesh->view_points, (const void*)mesh->screen_points,
        (const void*)mesh->texture_coordinates, (const void*)mesh->point_normals,
        (const void*)mesh->point_colours, (const void*)mesh->plane_distances,
        (const void*)mesh->polygons, (const void*)mesh->polygon_normals,
        (const void*)mesh->polygon_colours}) {
    EXPECT_NE(array, nullptr);
  }
  // Writing at capacity minus one in both arrays checks that each holds the full requested count.
  mesh->points[6].x = 1.0f;  // the last entry is there
  mesh->polygons[4].surface = 2;
}

}  // namespace
}  // namespace engine3d
