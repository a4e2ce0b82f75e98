// kavlan-lw: looks into and draws LightWave objects (.lwo) and scenes (.lws)
// with the program's own loaders, scene update and render pipeline.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/mesh_preparation.h"
#include "engine3d/renderer.h"
#include "engine3d/scene.h"
#include "platform/png_writer.h"
#include "resources/file_reader.h"
#include "scenefiles/lwob_file.h"
#include "scenefiles/object_loader.h"
#include "scenefiles/scene_loader.h"
#include "scenefiles/scene_update.h"
#include "scenefiles/skeleton.h"

namespace {

namespace fs = std::filesystem;
using engine3d::Scene;
using engine3d::SceneObject;
using engine3d::Vector3;

// Printed to stdout for --help and to stderr after every command-line error.
const char kUsage[] =
    "usage: kavlan-lw COMMAND FILE [options]\n"
    "\n"
    "  info FILE.lwo|FILE.lws [--json] [--no-objects]\n"
    "        a summary of an object (points, polygons, surfaces) or a scene\n"
    "        (its objects, lights, camera and bones with parents and key\n"
    "        counts); --json prints one JSON object; --no-objects reads a\n"
    "        scene without opening the object files it names\n"
    "  render FILE.lwo|FILE.lws OUT.png [--frame F] [--size WxH] [--turn DEG]\n"
    "        [--stand-ins]\n"
    "        draws with a depth buffer: an object framed by a camera that fits\n"
    "        it, lit by one distant light and ambient light, turned DEG degrees\n"
    "        about its vertical axis; a scene at frame F (default 0) from its\n"
    "        own camera and lights. Size 400x300 unless given. With\n"
    "        --stand-ins, objects of a scene that are not at hand are drawn\n"
    "        as small cubes instead of refusing the scene\n"
    "  --help\n"
    "\n"
    "Objects that a scene names are looked for as the program looks for them\n"
    "(relative to the current folder, in lower case), then by their file name\n"
    "in the scene's folder. A file that is refused gives a one-line reason and\n"
    "exit status 1; a wrong command line gives status 2.\n";

struct Options {
  std::string command;
  std::string file;
  std::string output;
  bool json = false;
  bool no_objects = false;
  bool stand_ins = false;
  // Used by Draw as the scene time as well as the frame number.
  float frame = 0.0f;
  float turn = 0.0f;
  uint32_t width = 400;
  uint32_t height = 300;
};

// Prints the reason, then the whole usage text; status 2 marks a wrong command line, while 1 is
// kept for refused files.
int UsageError(const std::string& why) {
  fprintf(stderr, "kavlan-lw: %s\n%s", why.c_str(), kUsage);
  return 2;
}

bool ParseFloat(const char* text, float& value) {
  char* end = nullptr;
  value = strtof(text, &end);
  // Accepts only a complete, finite number: "12.5" passes, while "12x", "" and "inf" fail.
  return end != text && *end == '\0' && std::isfinite(value);
}

bool ParseSize(const char* text, uint32_t& width, uint32_t& height) {
  unsigned w = 0, h = 0;
  char extra = 0;
  // The trailing %c is filled only when something follows the height, so a count of exactly 2
  // means nothing does: "640x480" passes and "640x480p" returns 3 and fails.
  if (sscanf(text, "%ux%u%c", &w, &h, &extra) != 2) return false;
  if (w < 8 || h < 8 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

// Returns -1 to go on, otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& o) {
  if (argc < 2) return UsageError("no command");
  // --help or -h anywhere on the line wins with status 0, even before the command is checked.
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      fputs(kUsage, stdout);
      return 0;
    }
  }
  o.command = argv[1];
  if (o.command != "info" && o.command != "render") return UsageError("unknown command " + o.command);
  std::vector<std::string> positional;
  // An option is accepted only for its own command. For the other command it falls through to the
  // unknown-option error. A lone "-" is kept as a file name.
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--json" && o.command == "info") {
      o.json = true;
    } else if (arg == "--no-objects" && o.command == "info") {
      o.no_objects = true;
    } else if (arg == "--stand-ins" && o.command == "render") {
      o.stand_ins = true;
    } else if (arg == "--frame" && o.command == "render") {
      // Value options take the next argument by advancing i, so that argument is not also read as
      // a file.
      if (!has_value || !ParseFloat(argv[++i], o.frame)) return UsageError("--frame wants a number");
    } else if (arg == "--turn" && o.command == "render") {
      if (!has_value || !ParseFloat(argv[++i], o.turn)) return UsageError("--turn wants degrees");
    } else if (arg == "--size" && o.command == "render") {
      if (!has_value || !ParseSize(argv[++i], o.width, o.height)) {
        return UsageError("--size wants WxH, each 8 to 8192");
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg + " for " + o.command);
    } else {
      positional.push_back(arg);
    }
  }
  // info wants exactly one file and render wants a file and an output path; any other count is a
  // usage error.
  const size_t wanted = o.command == "info" ? 1 : 2;
  if (positional.size() != wanted) {
    return UsageError(o.command + " wants " + (wanted == 1 ? "one file" : "a file and OUT.png"));
  }
  o.file = positional[0];
  if (wanted == 2) o.output = positional[1];
  return -1;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Reads to the end; an empty file still succeeds, leaving no bytes.
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsScene(const std::string& path) {
  const std::string lower = Lower(path);
  // Case is ignored, so "A.LWS" is a scene. Every other name is treated as an object.
  return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".lws") == 0;
}

// The bytes of an object a scene names: as the program finds it, then by
// its file name (the part after the last \, / or :) in the scene's folder,
// letter case ignored when the exact name is not there.
bool FindObject(const fs::path& folder, std::string_view name, std::vector<uint8_t>& bytes) {
  // First the name as given, through the program's own file lookup.
  if (resources::ReadWholeFile(name, bytes)) return true;
  const size_t cut = name.find_last_of("\\/:");
  // Keeps the part after the last separator: "objs\\Ship.LWO" gives "Ship.LWO". A name ending in a
  // separator gives an empty file name and fails.
  const std::string file(name.substr(cut == std::string_view::npos ? 0 : cut + 1));
  if (file.empty()) return false;
  if (ReadFile((folder / file).string(), bytes)) return true;
  std::error_code ec;
  // With the error_code, an unreadable folder ends the scan instead of throwing; an empty folder
  // means the current one.
  for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
    // The first entry whose name matches without regard to case decides, even if reading it then
    // fails.
    if (Lower(entry.path().filename().string()) == Lower(file) && entry.is_regular_file()) {
      return ReadFile(entry.path().string(), bytes);
    }
  }
  return false;
}

std::vector<uint8_t> StandInCube() {
  // A unit cube as an LWOB file: eight points, six quads, one surface.
  std::vector<uint8_t> b;
  // Big-endian, as IFF-based LWOB files are.
  auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); };
  auto u32 = [&](uint32_t v) { u16(v >> 16); u16(v & 0xFFFF); };
  auto id = [&](const char* s) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(s[i])); };
  auto f32 = [&](float f) { uint32_t v; memcpy(&v, &f, 4); u32(v); };
  // The FORM length is written as 0 and patched once the size is known.
  id("FORM"); u32(0); id("LWOB");
  // Eight letters plus a terminator and a pad byte make 10, keeping the chunk even.
  id("SRFS"); u32(10); b.insert(b.end(), {'S', 't', 'a', 'n', 'd', '-', 'i', 'n', 0, 0});
  id("PNTS"); u32(96);
  // Point c takes x from bit 0, y from bit 1 and z from bit 2, each ±0.5, so point 5 is (0.5,
  // -0.5, 0.5). 96 bytes = 8 points x 3 floats x 4.
  for (int c = 0; c < 8; ++c) { f32(c & 1 ? 0.5f : -0.5f); f32(c & 2 ? 0.5f : -0.5f); f32(c & 4 ? 0.5f : -0.5f); }
  const int quads[6][4] = {{1, 3, 2, 0}, {6, 7, 5, 4}, {4, 5, 1, 0}, {3, 7, 6, 2}, {2, 6, 4, 0}, {5, 7, 3, 1}};
  id("POLS"); u32(6 * 12);
  // Each polygon is a vertex count of 4, four point indexes and surface number 1: 12 bytes.
  for (const auto& q : quads) { u16(4); for (int v : q) u16(uint32_t(v)); u16(1); }
  // The SURF length covers the 10-byte name, COLR (4 + 2 + 4 = 10) and DIFF (4 + 2 + 2 = 8). These
  // sub-chunks use 16-bit lengths.
  id("SURF"); u32(10 + 10 + 8); b.insert(b.end(), {'S', 't', 'a', 'n', 'd', '-', 'i', 'n', 0, 0});
  id("COLR"); u16(4); b.insert(b.end(), {200, 120, 40, 0});
  id("DIFF"); u16(2); u16(256);
  // The FORM length leaves out its own id and length field, 8 bytes, and is patched in big-endian.
  const uint32_t form = uint32_t(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(form >> (24 - 8 * i));
  return b;
}

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Names are 8-bit text (Latin-1 in the files seen); each byte is one
      // character.
      char buffer[8];
      snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string Number(float v) {
  if (!std::isfinite(v)) return "null";  // JSON has no infinity
  char buffer[32];
  // Nine significant digits are enough to give back the same float when read again.
  snprintf(buffer, sizeof buffer, "%.9g", double(v));
  return buffer;
}

// The picture names of the file's surfaces (the last TIMG of each SURF).
std::map<std::string, std::string> PictureNames(const std::vector<uint8_t>& bytes) {
  std::map<std::string, std::string> names;
  scenefiles::LwobFile file;
  std::string error;
  // A file that fails this parse gives an empty map, so no surface reports a texture.
  if (!scenefiles::ParseLwob(bytes, true, file, error)) return names;
  for (const auto& chunk : file.chunks) {
    if (chunk.kind != scenefiles::LwobChunk::kSurface) continue;
    for (const auto& s : chunk.settings) {
      // Keyed by the chunk's first name. A later picture setting overwrites an earlier one, so the
      // last wins.
      if (s.field == scenefiles::SurfaceField::kPicture) names[chunk.names[0]] = s.text;
    }
  }
  return names;
}

int Refused(const std::string& file, const std::string& why) {
  fprintf(stderr, "kavlan-lw: %s: %s\n", file.c_str(), why.c_str());
  return 1;
}

// The bytes are kept so PictureNames can parse them a second time; mesh points into scene.
struct LoadedObject {
  Scene scene;
  SceneObject* mesh = nullptr;
  scenefiles::ObjectFileCounts counts;
  std::vector<uint8_t> bytes;
};

bool LoadObjectFile(const std::string& path, LoadedObject& loaded, uint32_t extra_objects,
                    std::string& error) {
  if (!ReadFile(path, loaded.bytes)) {
    error = "cannot open";
    return false;
  }
  // Room for the mesh plus the objects the caller adds later; RenderObject passes 2 for its camera
  // and light.
  if (!engine3d::CreateScene(loaded.scene, 1 + extra_objects, nullptr)) {
    error = "out of memory";
    return false;
  }
  loaded.mesh = engine3d::AddObject(loaded.scene, fs::path(path).filename().string(), engine3d::kMesh);
  scenefiles::current_surface_list = loaded.scene.surfaces;
  return scenefiles::LoadObjectBytes(*loaded.mesh, loaded.bytes, true, &error, &loaded.counts);
}

bool LoadSceneFile(const std::string& path, Scene& scene, bool load_objects, bool stand_ins,
                   std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) {
    error = "cannot open";
    return false;
  }
  // Room for every line to add an object, whatever the file holds.
  uint32_t lines = 1;
  // Each '\n' and '\r' counts, so a CRLF line counts twice; overcounting only leaves spare room.
  // Example: three CRLF-ended lines give lines = 7 and a capacity of 8.
  for (uint8_t b : bytes) lines += b == '\n' || b == '\r';
  // The capacity is capped at 1 << 20 objects whatever the count.
  if (!engine3d::CreateScene(scene, std::min<uint32_t>(lines + 1, 1u << 20), nullptr)) {
    error = "out of memory";
    return false;
  }
  const fs::path folder = fs::path(path).parent_path();
  scenefiles::SceneLoadOptions options;
  options.load_objects = load_objects;
  // Captures folder, flag and path by value, so the callback holds its own copies of them.
  options.objects = [folder, stand_ins, path](std::string_view name, std::vector<uint8_t>& out) {
    if (FindObject(folder, name, out)) return true;
    if (!stand_ins || name.rfind("c:\\temp\\", 0) != 0) return false;
    // The second path failed too: a stand-in for the object.
    fprintf(stderr, "kavlan-lw: %s: object %s not found, drawn as a cube\n", path.c_str(),
            std::string(name.substr(8)).c_str());
    out = StandInCube();
    return true;
  };
  return scenefiles::LoadSceneBytes(scene, bytes, options, &error);
}

// Any kind outside these five prints as "unknown".
const char* KindName(uint32_t kind) {
  switch (kind) {
    case engine3d::kNullObject: return "null";
    case engine3d::kMesh: return "mesh";
    case engine3d::kCamera: return "camera";
    case engine3d::kLight: return "light";
    case engine3d::kBone: return "bone";
  }
  return "unknown";
}

int InfoObject(const Options& o) {
  LoadedObject loaded;
  std::string error;
  // No extra objects: info adds nothing to the scene.
  if (!LoadObjectFile(o.file, loaded, 0, error)) return Refused(o.file, error);
  const auto pictures = PictureNames(loaded.bytes);
  const engine3d::SurfaceList& list = *loaded.scene.surfaces;
  const SceneObject& mesh = *loaded.mesh;
  if (o.json) {
    printf("{\"kind\": \"object\", \"file_points\": %u, \"points\": %u, \"polygons\": %u, "
           "\"surfaces\": [",
           loaded.counts.file_points, mesh.point_count, mesh.polygon_count);
    for (uint32_t s = 0; s < list.count; ++s) {
      const engine3d::Surface& f = list.surfaces[s];
      const auto picture = pictures.find(f.name);
      printf("%s{\"name\": %s, \"colour\": [%u, %u, %u], \"double_sided\": %u, \"diffuse\": %s, "
             "\"specular\": %s, \"glossiness\": %s, \"transparency\": %s, \"mapping\": %u, "
             "\"texture\": %s}",
             s ? ", " : "", JsonString(f.name).c_str(), f.colour.red, f.colour.green,
             f.colour.blue, f.double_sided ? 1u : 0u, Number(f.diffuse).c_str(),
             Number(f.specular).c_str(), Number(f.glossiness).c_str(),
             Number(f.transparency).c_str(), f.mapping,
             picture == pictures.end() ? "null" : JsonString(picture->second).c_str());
    }
    printf("]}\n");
    return 0;
  }
  printf("object: %s\n", o.file.c_str());
  printf("points: %u (%u in the file, the rest copies for surface edges)\n", mesh.point_count,
         loaded.counts.file_points);
  printf("polygon records: %u\n", loaded.counts.file_polygons);
  printf("polygons: %u\n", mesh.polygon_count);
  printf("surfaces: %u\n", list.count);
  for (uint32_t s = 0; s < list.count; ++s) {
    const engine3d::Surface& f = list.surfaces[s];
    const auto picture = pictures.find(f.name);
    printf("  %-20s colour %3u %3u %3u  diffuse %.3g  specular %.3g  glossiness %g  "
           "transparency %.3g%s", f.name, f.colour.red, f.colour.green, f.colour.blue,
           double(f.diffuse), double(f.specular), double(f.glossiness), double(f.transparency),
           f.double_sided ? "  double-sided" : "");
    if (picture != pictures.end()) {
      // A mapping of 0 prints as planar and any other value as cylindrical. "(not loaded)" appears
      // when the surface has no texture.
      printf("  %s texture %s%s", f.mapping ? "cylindrical" : "planar", picture->second.c_str(),
             f.texture ? "" : " (not loaded)");
    }
    printf("\n");
  }
  return 0;
}

// For scene objects, index is the object index. For a bone it is the bone's index inside its
// skeleton.
struct Row {
  uint32_t index;
  uint32_t kind;
  std::string name;
  std::string parent;  // empty: none
  bool has_parent;
  uint32_t keys;
  int32_t parent_bone = -1;  // a Bone's parent Bone, when it has one
};

std::vector<Row> SceneRows(const Scene& scene) {
  std::vector<Row> rows;
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    const SceneObject& o = *scene.objects[i];
    // Keys are counted on the position envelope only.
    Row row{i, o.kind, o.name, "", false, o.position.key_count};
    // A parent index outside the object array is treated as no parent.
    if (o.parent_index >= 0 && uint32_t(o.parent_index) < scene.object_count) {
      row.parent = scene.objects[o.parent_index]->name;
      row.has_parent = true;
    }
    rows.push_back(row);
    if (o.skeleton == nullptr) continue;
    // The Bones follow their mesh; a root Bone's parent is the mesh.
    const engine3d::Skeleton& skeleton = *o.skeleton;
    for (uint32_t b = 0; b < skeleton.bone_count; ++b) {
      const engine3d::Bone& bone = *skeleton.bones[b];
      // A bone row always has a parent: the mesh, replaced below by its parent bone when that
      // index is in range.
      Row bone_row{b, engine3d::kBone, bone.object.name, o.name, true, bone.object.position.key_count};
      const int32_t p = bone.object.parent_index;
      if (p >= 0 && uint32_t(p) < skeleton.bone_count) {
        bone_row.parent = skeleton.bones[p]->object.name;
        bone_row.parent_bone = p;
      }
      rows.push_back(bone_row);
    }
  }
  return rows;
}

int InfoScene(const Options& o) {
  Scene scene;
  std::string error;
  // Passes false, so info never substitutes cubes.
  if (!LoadSceneFile(o.file, scene, !o.no_objects, false, error)) return Refused(o.file, error);
  const std::vector<Row> rows = SceneRows(scene);
  if (o.json) {
    printf("{\"kind\": \"scene\", \"frames_per_second\": %s, \"objects\": [",
           Number(scene.frames_per_second).c_str());
    for (size_t r = 0; r < rows.size(); ++r) {
      const Row& row = rows[r];
      // JSON leaves out the parent bone number and the mesh point counts.
      printf("%s{\"index\": %u, \"kind\": \"%s\", \"name\": %s, \"parent\": %s, \"keys\": %u}",
             r ? ", " : "", row.index, KindName(row.kind), JsonString(row.name).c_str(),
             row.has_parent ? JsonString(row.parent).c_str() : "null", row.keys);
    }
    printf("]}\n");
    return 0;
  }
  printf("scene: %s\n", o.file.c_str());
  printf("frames per second: %g\n", double(scene.frames_per_second));
  printf("ambient: %u %u %u at %g\n", scene.ambient_colour.red, scene.ambient_colour.green,
         scene.ambient_colour.blue, double(scene.ambient_intensity));
  printf("objects: %u\n", scene.object_count);
  printf("  %5s  %-6s  %4s  %-32s  %s\n", "index", "kind", "keys", "name", "parent");
  for (const Row& row : rows) {
    std::string extra;
    // Only mesh rows index scene.objects by row.index; bone rows carry kind kBone and never reach
    // it. Counts are shown only when the objects were loaded.
    if (row.kind == engine3d::kMesh && !o.no_objects) {
      const SceneObject& mesh = *scene.objects[row.index];
      extra = "  (" + std::to_string(mesh.point_count) + " points, " +
              std::to_string(mesh.polygon_count) + " polygons)";
    }
    std::string parent = row.has_parent ? row.parent : "-";
    if (row.parent_bone >= 0) parent += " (bone " + std::to_string(row.parent_bone) + ")";
    printf("  %5u  %-6s  %4u  %-32s  %s%s\n", row.index, KindName(row.kind), row.keys,
           row.name.c_str(), parent.c_str(), extra.c_str());
  }
  return 0;
}

// One constant key on each motion channel.
void Hold(Scene& scene, SceneObject& o, Vector3 position, Vector3 rotation) {
  // Each channel's keys are replaced by one key from scene.pool; scale is always 1.
  engine3d::Envelope* envelopes[] = {&o.position, &o.rotation, &o.scale};
  const Vector3 values[] = {position, rotation, {1, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    envelopes[i]->keys = scene.pool.AllocateArray<engine3d::EnvelopeKey>(1);
    envelopes[i]->keys[0].value = values[i];
    envelopes[i]->key_count = 1;
  }
}

void Constant(Scene& scene, engine3d::Envelope& e, float value) {
  e.keys = scene.pool.AllocateArray<engine3d::EnvelopeKey>(1);
  e.keys[0].value = {value, 0, 0};
  e.key_count = 1;
}

int Draw(const Options& o, Scene& scene) {
  // The viewport and time are set before UpdateScene and CameraSetUp, so both see this frame and
  // size.
  scene.viewport_width = float(o.width);
  scene.viewport_height = float(o.height);
  scene.time = o.frame;
  scenefiles::UpdateScene(scene, -1, nullptr);
  scenefiles::CameraSetUp(scene);

  // One 32-bit word per pixel, starting as dark grey 0x00202020.
  std::vector<uint32_t> frame(size_t(o.width) * o.height, 0x00202020u);
  auto renderer = engine3d::CreateRenderer();
  engine3d::RendererSetup setup;
  setup.frame_buffer = frame.data();
  setup.width = o.width;
  setup.height = o.height;
  setup.depth_mode = engine3d::kDepthTested;
  setup.shading_mode = 1;
  setup.smooth = 1;
  std::string error;
  if (!engine3d::Configure(*renderer, setup, &error)) return Refused(o.file, error);
  engine3d::SetScene(*renderer, scene);
  engine3d::SetSurfaces(*renderer, *scene.surfaces);
  if (!engine3d::MakeSortBuffers(*renderer, &error)) return Refused(o.file, error);
  engine3d::RenderFrame(*renderer, o.frame);
  // The row stride is width x 4 bytes, matching one word per pixel.
  if (!platform::WritePng(o.output, reinterpret_cast<const uint8_t*>(frame.data()),
                          int32_t(o.width), int32_t(o.height), int32_t(o.width * 4), 32)) {
    return Refused(o.output, "cannot write");
  }
  return 0;
}

int RenderObject(const Options& o) {
  LoadedObject loaded;
  std::string error;
  if (!LoadObjectFile(o.file, loaded, 2, error)) return Refused(o.file, error);
  Scene& scene = loaded.scene;
  SceneObject& mesh = *loaded.mesh;
  // The box gives the centre and radius below.
  engine3d::ComputeBoundingBox(mesh);
  Vector3 centre{0, 0, 0};
  float radius = 1.0f;
  // An empty mesh keeps centre (0, 0, 0) and radius 1.
  if (mesh.point_count > 0) {
    centre = {(mesh.box_minimum.x + mesh.box_maximum.x) * 0.5f,
              (mesh.box_minimum.y + mesh.box_maximum.y) * 0.5f,
              (mesh.box_minimum.z + mesh.box_maximum.z) * 0.5f};
    // The radius is half the box diagonal, at least 1e-3 so the camera distance stays positive. A
    // 2 x 2 x 2 box gives sqrt(12) / 2 ≈ 1.73.
    radius = std::max(1e-3f, 0.5f * engine3d::Length(engine3d::Difference(mesh.box_maximum,
                                                                           mesh.box_minimum)));
  }
  // The object turns about the centre of its box, which stays where it is.
  mesh.pivot = centre;
  // The pivot and the position are both the centre, so turning leaves the box centre where it is;
  // the turn is applied about y.
  Hold(scene, mesh, centre, {0, -o.turn, 0});

  // A camera on the -z side with LightWave's default zoom 3.2, far enough
  // back for the box's enclosing sphere to fit the narrower side.
  SceneObject& camera = *engine3d::AddObject(scene, "kamer001", engine3d::kCamera);
  scene.camera = &camera;
  Constant(scene, camera.zoom, 3.2f);
  const float focal = float(o.width);  // zoom 320: width x 320 / 320
  const float half = 0.5f * float(std::min(o.width, o.height));
  // This is the distance at which the sphere fits the narrower half-angle. For 400x300: focal 400
  // and half 150 give sqrt(182500) / 150 ≈ 2.85, times 1.05 ≈ 2.99 radii.
  const float distance = radius * std::sqrt(focal * focal + half * half) / half * 1.05f;
  Hold(scene, camera, {centre.x, centre.y, centre.z - distance}, {0, 0, 0});

  // One distant light from above left, and a quarter of white ambient.
  SceneObject& light = *engine3d::AddObject(scene, "light", engine3d::kLight);
  light.light_type = engine3d::kDistantLight;
  light.light_colour = {0, 255, 255, 255};
  Constant(scene, light.intensity, 1.0f);
  Hold(scene, light, {0, 0, 0}, {35, -30, 0});
  scene.ambient_intensity = 0.25f;

  // Both render paths call PrepareScene before Draw.
  scenefiles::PrepareScene(scene);
  return Draw(o, scene);
}

int RenderScene(const Options& o) {
  Scene scene;
  std::string error;
  if (!LoadSceneFile(o.file, scene, true, o.stand_ins, error)) return Refused(o.file, error);
  scenefiles::PrepareScene(scene);
  return Draw(o, scene);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const int status = ParseOptions(argc, argv, options);
  if (status >= 0) return status;
  // The file extension alone picks scene or object.
  const bool scene = IsScene(options.file);
  if (options.command == "info") return scene ? InfoScene(options) : InfoObject(options);
  return scene ? RenderScene(options) : RenderObject(options);
}
