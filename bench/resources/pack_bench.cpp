// Opening and decoding the data pack, per megabyte of pack (processor time),
// and loading pictures.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/data_pack.h"
#include "resources/file_reader.h"
#include "resources/pack_writer.h"
#include "resources/picture.h"

namespace {

// A pack of `files` files of `file_size` bytes each.
std::vector<uint8_t> MakePack(int files, size_t file_size) {
  std::vector<resources::PackRecord> records;
  for (int i = 0; i < files; ++i) {
    // Names differ by index, e.g. i = 3 gives "data\file3.bin", so no two records share a name.
    resources::PackRecord record{"data\\file" + std::to_string(i) + ".bin",
                                 std::vector<uint8_t>(file_size)};
    // The pattern wraps to a byte, e.g. k = 20, i = 1 gives 261, stored as 5, so the data is
    // neither constant nor the same in every file.
    for (size_t k = 0; k < file_size; ++k) record.bytes[k] = uint8_t(k * 13 + i);
    records.push_back(std::move(record));
  }
  std::vector<uint8_t> pack;
  resources::EncodePack(records, pack);
  return pack;
}

// Decoding in memory: name inversion and lower-casing, data descrambling.
void BM_DecodePack(benchmark::State& state) {
  // The pack is built once, outside the timing. The two cases are 40 files of 256 KiB (10 MiB) and
  // 2000 files of 512 bytes (about 1 MB), so the cost per byte can be set against the cost per
  // file.
  const auto file = MakePack(int(state.range(0)), size_t(state.range(1)));
  // std::clock counts processor time for the whole process, not wall time, and covers every
  // iteration of the loop.
  const std::clock_t start = std::clock();
  for (auto _ : state) {
    // A new DataPack for each iteration, so no decoded state is carried from one pass to the next.
    resources::DataPack pack;
    resources::DecodePack(pack, file, "bench.dat");
    benchmark::DoNotOptimize(pack.count);
  }
  const double took_ms = double(std::clock() - start) * 1e3 / CLOCKS_PER_SEC;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
  // Milliseconds per pass, divided by the encoded pack's size in megabytes: e.g. 2000 ms over 100
  // passes of a 10,485,760-byte pack gives 20 / 10.49, about 1.91.
  state.counters["ms_per_MB"] = took_ms / double(state.iterations()) / (double(file.size()) / 1e6);
}
BENCHMARK(BM_DecodePack)->Args({40, 256 * 1024})->Args({2000, 512})->Unit(benchmark::kMillisecond);

// Opening from a file (in the page cache): reading plus decoding.
void BM_OpenPack(benchmark::State& state) {
  const auto file = MakePack(40, 256 * 1024);
  const std::string path = (std::filesystem::temp_directory_path() / "kavlan_bench_pack.dat").string();
  FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  const std::clock_t start = std::clock();
  for (auto _ : state) {
    resources::DataPack pack;
    benchmark::DoNotOptimize(resources::OpenPack(pack, path.c_str()));
  }
  const double took_ms = double(std::clock() - start) * 1e3 / CLOCKS_PER_SEC;
  // The file is removed only after the clock is read, so the removal is not counted.
  std::remove(path.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
  state.counters["ms_per_MB"] = took_ms / double(state.iterations()) / (double(file.size()) / 1e6);
}
BENCHMARK(BM_OpenPack)->Unit(benchmark::kMillisecond);

// LoadPicture, ConvertPicture and ResizePicture on a 400 x 300 8-bit TGA.
void BM_LoadConvertResize(benchmark::State& state) {
  std::vector<uint8_t> tga = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 0x90, 0x01, 0x2C, 0x01, 8, 0};
  for (int i = 0; i < 256 * 3; ++i) tga.push_back(uint8_t(i));
  for (int i = 0; i < 400 * 300; ++i) tga.push_back(uint8_t(i * 7));
  std::vector<resources::PackRecord> records{{"data\\picture.tga", tga}};
  std::vector<uint8_t> file;
  resources::EncodePack(records, file);
  // LoadPicture is given only a name, so the picture is decoded into the shared
  // resources::data_pack before the timed loop starts.
  resources::DecodePack(resources::data_pack, file, "bench.dat");
  for (auto _ : state) {
    // A new Picture for each iteration, so conversion and resizing always start from the freshly
    // loaded picture.
    resources::Picture picture;
    resources::LoadPicture(picture, "data\\picture.tga");
    resources::ConvertPicture(picture, 32);
    resources::ResizePicture(picture, 256, 256);
    benchmark::DoNotOptimize(picture.pixels);
  }
}
BENCHMARK(BM_LoadConvertResize)->Unit(benchmark::kMicrosecond);

}  // namespace
