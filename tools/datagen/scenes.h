// The three scene files: the wire scene behind the morphing rotator and the
// two scenes of the scene parts. Each stays within ten objects, the camera
// included, the capacity its part gives it.
#pragma once

#include <string>

namespace datagen {

std::string WireScene();    // "data\morph\wire.lws"
std::string MainScene();    // "data\odlar\main.lws"
std::string SecondScene();  // "data\odlar\second.lws"

// The object capacity of the scenes' parts, the camera included.
inline constexpr int kSceneCapacity = 10;

}  // namespace datagen
