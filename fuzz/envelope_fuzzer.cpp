// Envelope evaluation on keys taken from the input (any float bits, frames
// and end behaviour) at extreme and ordinary times. Evaluation must end and
// give a value for every time.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine3d/envelope.h"
#include "scenefiles/envelope.h"

namespace {

constexpr size_t kKeyBytes = sizeof(engine3d::EnvelopeKey);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint32_t end_behaviour;
  float own_time;
  std::memcpy(&end_behaviour, data, 4);
  std::memcpy(&own_time, data + 4, 4);
  data += 8;
  size -= 8;
  const size_t count = std::min<size_t>(size / kKeyBytes, 64);
  std::vector<engine3d::EnvelopeKey> keys(count);
  if (count) std::memcpy(keys.data(), data, count * kKeyBytes);

  engine3d::Envelope envelope{};
  envelope.key_count = uint32_t(count);
  envelope.end_behaviour = end_behaviour % 4;
  envelope.keys = count ? keys.data() : nullptr;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float times[] = {own_time, -kInf, -3.0e38f, -1.0e7f, -1.0f, 0.0f, 0.5f, 1.0f, 59.99f,
                         1.0e7f, 3.0e38f, kInf, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::denorm_min()};
  for (const float time : times) scenefiles::EvaluateEnvelope(envelope, time, 1.0f);
  return 0;
}
