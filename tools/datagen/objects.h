// The objects of the data set: the super wire, the three morph targets and the
// meshes that the three scenes load.
#pragma once

#include "tools/datagen/lightwave_object.h"

namespace datagen {

// "Super wire": a torus knot tube whose normals turn all the way round along
// the knot, so an environment map on it shimmers as it spins.
LwObject SuperWire();

// Morph targets on one topology (same points in the same order, same
// polygons): a sphere, a rounded cube and a four-lobed star.
LwObject MorphTarget(int which);  // 1, 2 or 3

// Objects of the scenes; picture names are the program's names.
LwObject MirrorFloor();    // "$mirror": one textured quad, four points
LwObject Stalk();          // skeletal plant: a tapered tube with a bulb
LwObject Ring();           // a torus, centred one unit above its origin
LwObject Moon();           // a cylindrically mapped sphere
LwObject TiledFloor();     // planar texture moved by the "Flow" null
LwObject Column();         // cylindrical BMP texture, sixteen-sided caps
LwObject Crystal();        // n-gon table, glossy and transparent, with rays
LwObject Banner();         // double-sided cloth with the title
LwObject Colonnade();      // eight pillars under a ring, round the pedestal
LwObject Lattice();        // the wire scene's lines, surface "cubesurface"
LwObject Panels();         // the wire scene's surrounding box

// The name of the reference object that moves the floor's texture.
inline constexpr const char* kFlowNull = "Flow";

}  // namespace datagen
